/*
 * Feeds the bytes of a live source to a session and collects the results for a window and for the
 * archive. The session's hooks fill the arrivals, the frame list and, while archiving, the
 * receptions of the piece in hand, which KeepReceived moves into the open batch. Touch starts a
 * timer whose updated signal tells the owner to fetch them with TakeArrivals and
 * TakeArchiveBatches. m_running gates this: Start sets it, Stop clears it, and a QeltaError caught
 * in Guarded goes to Fail, which stops the pass and emits ended.
 */
#include "ui/live/live_pass.h"

#include "ingest/tnc_address.h"
#include "tnc/source_factory.h"
#include "model/error.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

QString Counted(std::uint64_t n, const char* one, const char* many) {
  return QString::number(n) + " " + QString::fromLatin1(n == 1 ? one : many);
}

}  // namespace

LivePass::LivePass(std::unique_ptr<tnc::LiveSource> source, const LiveSessionOptions& options, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_recording(!options.recordFolder.empty()) {
  LiveSessionHooks hooks;
  hooks.onBeacon = [this](const LiveBeacon& beacon) {
    // Records and times are pushed in pairs, since the window reads both with one index.
    m_arrivals.records.push_back(beacon.record);
    m_arrivals.receivedMs.push_back(beacon.receivedMs);
    m_frames->AddBeacon({beacon.frame, beacon.offset, beacon.receivedMs}, static_cast<std::uint32_t>(beacon.number));
    // The check for an empty frame comes first because subspan(1) needs at least one byte to skip.
    if (m_beaconTap && beacon.receivedMs && !beacon.frame.empty()) {
      m_beaconTap(beacon.frame.subspan(1), *beacon.receivedMs);
    }
    if (m_archiving) {
      // The frame's bytes are copied, as the batch outlives this call.
      m_receiving.push_back(
          {{beacon.frame.begin(), beacon.frame.end()}, beacon.record.Value[3], beacon.offset, beacon.receivedMs});
    }
    Touch();
  };
  hooks.onRejected = [this](const RejectedFrame& frame) {
    m_frames->AddRejected(frame);
    Touch();
  };
  m_session = std::make_unique<LiveSession>(options, std::move(hooks));
  m_state = (m_recording ? QStringLiteral("connecting to ") : QStringLiteral("following ")) + m_source->Name();
  m_update.setSingleShot(true);
  m_update.setInterval(UpdateMs);
  connect(&m_update, &QTimer::timeout, this, &LivePass::updated);
  m_archiveDue.setSingleShot(true);
  connect(&m_archiveDue, &QTimer::timeout, this, &LivePass::updated);
  Wire();
}

LivePass::~LivePass() { Stop(); }

void LivePass::Wire() {
  tnc::LiveSource* source = m_source.get();
  connect(source, &tnc::LiveSource::bytesReceived, this, [this](const QByteArray& bytes) {
    Receive({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    Touch();
  });
  connect(source, &tnc::LiveSource::connectionLost, this, [this] { Guarded([&] { m_session->ConnectionLost(); }); });
  connect(source, &tnc::LiveSource::startedOver, this, [this](const QString& reason) {
    Guarded([&] { m_session->StartOver(); });
    if (m_archiving) {
      // What came before goes as it was; the new content is described
      // afresh once read.
      CutArchiveBatch(false);
      m_batch = archive::LiveBatch{};
      m_batch.startsOver = true;
      m_described = {};
    }
    m_arrivals = LiveArrivals{};
    m_arrivals.startedOver = true;
    // A new list, not a cleared one: holders of the old pointer keep their frames, and the frame
    // table starts afresh on a different list.
    m_frames = std::make_shared<FrameList>();
    SetState(reason);
  });
  connect(source, &tnc::LiveSource::stateChanged, this, &LivePass::SetState);
  connect(source, &tnc::LiveSource::failed, this, &LivePass::Fail);
}

void LivePass::Start() {
  // Set before the source starts, or a failure reported from within its Start would be dropped by
  // Fail.
  m_running = true;
  m_source->Start();
}

// A second call returns an empty text at once, so the destructor may follow an earlier Stop. With
// the timers stopped no further updated comes, and the caller has to take the last arrivals
// itself.
QString LivePass::Stop() {
  if (!m_running) return {};
  // Cleared first, so that anything the source signals while stopping is ignored by Guarded, Fail
  // and Touch.
  m_running = false;
  m_source->Stop();
  m_update.stop();
  m_archiveDue.stop();
  m_state =
      (m_recording ? QStringLiteral("stopped listening to ") : QStringLiteral("stopped following ")) + m_source->Name();
  QString problem;
  try {
    m_session->Finish();
  } catch (const QeltaError& error) {
    problem = QString::fromStdString(error.what());
  }
  if (m_archiving && !m_session->RecordedNothing()) {
    // Describes the finished log and picks up the beacons of a piece whose Receive failed, since
    // Receive itself skips them then.
    KeepReceived();
    CutArchiveBatch(true);  // the finished log, even with no beacon since the last batch
  }
  return problem;
}

void LivePass::Receive(std::span<const std::uint8_t> bytes) {
  m_receiving.clear();
  Guarded([&] { m_session->Receive(bytes, tnc::NowMs()); });
  // A piece that failed was taken care of when the pass stopped.
  if (m_archiving && m_running) KeepReceived();
}

// The piece's beacons go to the next batch with the log as it is now,
// described at once, before the file can grow again or start over. A
// recorded beacon goes only once it is in the log: a piece the log could
// not take is not in the CSV either. A followed log holds its beacons
// already.
void LivePass::KeepReceived() {
  std::optional<std::uint64_t> size;
  try {
    m_described = archive::DescribeFile(m_session->LogPath(), archive::SourceKind::KissLog);
    size = static_cast<std::uint64_t>(m_described.size);
  } catch (const QeltaError&) {
    // Gone for a moment (being replaced): the last description stands.
  }
  for (archive::LiveReception& reception : m_receiving) {
    // With a log of 500 bytes, a recorded beacon at offset 480 goes into the batch and one at 500
    // is dropped. When the size could not be read, all are kept.
    if (!m_recording || !size || reception.offset < *size) m_batch.receptions.push_back(std::move(reception));
  }
  m_receiving.clear();
}

void LivePass::CutArchiveBatch(bool evenEmpty) {
  if (m_batch.receptions.empty() && !evenEmpty) return;
  // The receptions stay in m_batch and go with a later cut.
  if (m_described.path.empty()) return;  // not described since it started (over)
  m_batch.log = m_described;
  m_batches.push_back(std::move(m_batch));
  m_batch = archive::LiveBatch{};
}

void LivePass::SetArchiving(bool on) {
  m_archiving = on;
  if (on) return;
  m_receiving.clear();
  m_batch = archive::LiveBatch{};
  m_batches.clear();
  // Turned on again, no batch can be cut until the log has been described anew.
  m_described = {};
}

std::vector<archive::LiveBatch> LivePass::TakeArchiveBatches() {
  if (m_running && !m_batch.receptions.empty()) {
    // The first batch goes at once, as m_lastCut is not yet valid. If the last cut was 400 ms ago,
    // the timer is set to the remaining 600 ms, and its updated brings the owner back here.
    const qint64 since = m_lastCut.isValid() ? m_lastCut.elapsed() : ArchiveMs;
    if (since >= ArchiveMs) {
      CutArchiveBatch(false);
      m_lastCut.start();
    } else if (!m_archiveDue.isActive()) {
      m_archiveDue.start(static_cast<int>(ArchiveMs - since));
    }
  }
  return std::exchange(m_batches, {});
}

template <typename Step>
void LivePass::Guarded(const Step& step) {
  // The step may end the pass through Fail, so code after a Guarded call has to check m_running
  // again.
  if (!m_running) return;
  try {
    step();
  } catch (const QeltaError& error) {
    Fail(QString::fromStdString(error.what()));
  }
}

void LivePass::Fail(const QString& message) {
  if (!m_running) return;
  // Stop comes first because it overwrites m_state, and so that listeners to ended find the pass
  // over and its last batch cut.
  const QString finishing = Stop();
  m_state = finishing.isEmpty() ? message : message + "; " + finishing;
  emit ended(m_state);
}

void LivePass::SetState(const QString& state) {
  m_state = state;
  Touch();
}

void LivePass::Touch() {
  // A timer already running is not restarted: beacons at 0, 50 and 100 ms give one update at 150
  // ms, whereas restarting would put it off for as long as they kept coming.
  if (m_running && !m_update.isActive()) m_update.start();
}

QString LivePass::LogPath() const { return FromPathString(m_session->LogPath()); }

QString LivePass::StatusLine() const {
  const LoadReport& report = m_session->Report();
  QString line = m_state + ": " + Counted(report.beacons, "beacon", "beacons") + ", " +
                 Counted(report.framesRead, "frame", "frames");
  if (m_recording && m_session->RecordedNothing()) {
    line += QStringLiteral("; nothing recorded");
  } else if (m_recording) {
    line += (m_running ? QStringLiteral("; recording to ") : QStringLiteral("; recorded in ")) + LogPath();
  }
  // Said for as long as it lasts: the recorder of the log writes its CSV.
  if (!m_session->CsvNotWritten().empty())
    line += "; " + FromPathString(m_session->CsvNotWritten()) + ", not written here";
  return line;
}

const LoadReport& LivePass::Report() const { return m_session->Report(); }

LiveArrivals LivePass::TakeArrivals() { return std::exchange(m_arrivals, LiveArrivals{}); }

std::unique_ptr<LivePass> MakeTncPass(const QString& source, const QString& folder, char decimalSeparator) {
  std::string error;
  const std::optional<TncAddress> address = ParseTncAddress(source.toStdString(), &error);
  if (!address) throw QeltaError(error);
  // Checked before the record is created, so that none is left empty.
  if (const std::string misnamed = tnc::TncMisnamed(*address); !misnamed.empty()) throw QeltaError(misnamed);
  if (const std::string problem = tnc::TncProblem(*address); !problem.empty()) throw QeltaError(problem);
  LiveSessionOptions options;
  // A folder set here is what makes the pass count as recording; MakeFollowingPass leaves it
  // empty.
  options.recordFolder = ToPathString(folder);
  options.decimalSeparator = decimalSeparator;
  options.startMs = tnc::NowMs();
  return std::make_unique<LivePass>(tnc::MakeTncSource(*address), options);
}

std::unique_ptr<LivePass> MakeFollowingPass(const QString& path, char decimalSeparator) {
  const std::string logPath = ToPathString(path);
  if (const std::string problem = tnc::FollowedLogProblem(logPath); !problem.empty()) throw QeltaError(problem);
  LiveSessionOptions options;
  options.followedLog = logPath;
  options.decimalSeparator = decimalSeparator;
  return std::make_unique<LivePass>(tnc::MakeFollowedLog(logPath), options);
}

}  // namespace qelta::ui
