#include "live/live_session.h"

#include <algorithm>
#include <utility>

#include "export/output_path.h"
#include "model/error.h"

namespace qelta {
namespace {

std::unique_ptr<LogRecorder> Recorder(const LiveSessionOptions& options) {
  if (options.recordFolder.empty()) return nullptr;
  return std::make_unique<LogRecorder>(options.recordFolder, options.startMs);
}

std::string CsvPathOf(const std::string& log) {
  std::string csv = DeriveOutputPath(log, ".csv");
  if (IsSameFile(log, csv)) {
    throw QeltaError("'" + log + "': the CSV file would replace the log itself; not written (rename the log)");
  }
  return csv;
}

// Appends bytes to out while out is shorter than the longest frame kept.
void AppendCapped(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  const std::size_t room = MaxRecordedFrame - 1 > out.size() ? MaxRecordedFrame - 1 - out.size() : 0;
  const std::size_t kept = std::min(room, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
}

}  // namespace

LiveSession::LiveSession(const LiveSessionOptions& options, LiveSessionHooks hooks)
    : m_hooks(std::move(hooks)),
      m_recorder(Recorder(options)),
      m_logPath(m_recorder ? m_recorder->Path() : options.followedLog) {
  try {
    m_csvPath = CsvPathOf(m_logPath);
    m_csv = std::make_unique<CsvAppender>(m_csvPath, options.decimalSeparator, options.receptionColumn);
  } catch (const CsvHeld& held) {
    // The recorder of a followed log writes its CSV; a recording's own CSV
    // held by someone else is an error like any other.
    if (m_recorder) {
      m_recorder->RemoveIfEmpty();
      throw;
    }
    m_csvHeld = held.what();
  } catch (const QeltaError&) {
    if (m_recorder) m_recorder->RemoveIfEmpty();
    throw;
  }
  WireHooks();
}

// The intake's hooks: the CSV gets each line at once (it is written after
// the log); the caller's hooks hear of each frame once it is written.
void LiveSession::WireHooks() {
  m_loadHooks.onBeaconFrame = [this](const BeaconFrame& frame, const TelemetryRecord& record) {
    ++m_beacons;
    if (m_csv) m_csv->Append(record, frame.receivedMs);
    if (!m_hooks.onBeacon) return;
    m_untold.push_back([this, number = m_beacons, record, ms = frame.receivedMs,
                        bytes = std::vector<std::uint8_t>(frame.bytes.begin(), frame.bytes.end()),
                        offset = frame.offset] {
      m_hooks.onBeacon(LiveBeacon{number, record, ms, bytes, offset});
    });
  };
  if (m_hooks.onRejected) {
    m_loadHooks.onRejected = [this](const RejectedFrame& frame) {
      m_untold.push_back([this, frame, source = std::string(frame.source)] {
        RejectedFrame told = frame;
        told.source = source;
        m_hooks.onRejected(told);
      });
    };
  }
  if (m_hooks.onTimestamp) {
    m_loadHooks.onTimestamp = [this](std::uint64_t offset, std::optional<std::int64_t> ms) {
      m_untold.push_back([this, offset, ms] { m_hooks.onTimestamp(offset, ms); });
    };
  }
}

void LiveSession::Receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
  m_reportBefore = m_report;
  m_beaconsBefore = m_beacons;
  try {
    TakeFrames(bytes, nowMs);
    if (m_recorder) m_recorder->Write();
  } catch (const QeltaError&) {
    WriteFailed();
    throw;
  }
  // In the log now: told, whatever becomes of their CSV lines.
  try {
    if (m_csv && m_csv->Pending()) m_csv->Flush();
  } catch (const QeltaError&) {
    Tell();
    throw;
  }
  Tell();
}

// The piece is not in the log: it is neither counted nor told. A
// recording that never got a frame into its log leaves no file.
void LiveSession::WriteFailed() {
  if (m_csv) m_csv->Discard();
  m_untold.clear();
  m_report = m_reportBefore;
  m_beacons = m_beaconsBefore;
  if (m_recorder && m_recorder->Frames() == 0) {
    m_recorder->RemoveIfEmpty();
    if (m_csv) m_csv->Remove();
  }
}

void LiveSession::Tell() {
  // Moved out first: a hook may end the session.
  std::vector<std::function<void()>> untold = std::exchange(m_untold, {});
  for (const auto& tell : untold) tell();
}

void LiveSession::TakeFrames(std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
  const std::uint64_t pieceStart = m_framer.BytesRead();
  m_framer.Push(bytes);
  while (m_framer.Next()) {
    const auto frame = m_framer.Data();
    if (!m_recorder) {
      m_intake.Take(frame, m_framer.Fault(), m_framer.FrameOffset());
      continue;
    }
    // Padding is no frame: nothing to record or date.
    if (!frame.empty() || m_framer.Fault() != FrameFault::None) {
      const std::uint64_t offset = m_recorder->Add(nowMs, WireFrame(bytes, pieceStart));
      m_intake.SetPendingTime(nowMs);
      m_intake.Take(frame, m_framer.Fault(), offset);
    }
    m_unfinished.clear();
  }
  if (m_recorder) KeepUnfinished(bytes, pieceStart);
  m_report.bytesRead = m_framer.BytesRead();
}

// The wire bytes of the frame just completed, from its opening FEND to its
// closing one, capped at MaxRecordedFrame.
std::span<const std::uint8_t> LiveSession::WireFrame(std::span<const std::uint8_t> bytes, std::uint64_t pieceStart) {
  const std::uint64_t open = m_framer.FrameOffset();
  const auto end = static_cast<std::size_t>(m_framer.BytesRead() - pieceStart);
  if (open >= pieceStart && end - (open - pieceStart) <= MaxRecordedFrame) {
    return bytes.subspan(static_cast<std::size_t>(open - pieceStart),
                         end - static_cast<std::size_t>(open - pieceStart));
  }
  m_wire.clear();
  if (open < pieceStart) {
    AppendCapped(m_wire, m_unfinished);
    AppendCapped(m_wire, bytes.first(end));
  } else {
    AppendCapped(m_wire, bytes.subspan(static_cast<std::size_t>(open - pieceStart),
                                       end - static_cast<std::size_t>(open - pieceStart)));
  }
  if (m_wire.back() != Fend) m_wire.push_back(Fend);  // cut at the cap
  return m_wire;
}

// Keeps the wire bytes of a frame the piece left unfinished.
void LiveSession::KeepUnfinished(std::span<const std::uint8_t> bytes, std::uint64_t pieceStart) {
  if (!m_framer.InFrame()) {
    m_unfinished.clear();
    return;
  }
  const std::uint64_t open = m_framer.OpenFendOffset();
  if (open >= pieceStart) {
    m_unfinished.clear();
    AppendCapped(m_unfinished, bytes.subspan(static_cast<std::size_t>(open - pieceStart)));
  } else {
    AppendCapped(m_unfinished, bytes);
  }
}

void LiveSession::EndFrame() {
  if (m_framer.Finish()) m_intake.TakeCutShort(m_recorder ? m_recorder->Size() : m_framer.FrameOffset());
  m_unfinished.clear();
}

void LiveSession::ConnectionLost() {
  EndFrame();
  if (m_csv && m_csv->Pending()) m_csv->Flush();
  Tell();
}

void LiveSession::StartOver() {
  m_framer = KissFramer();
  m_unfinished.clear();
  m_intake.SetPendingTime(std::nullopt);
  m_report = LoadReport();
  m_beacons = 0;
  m_untold.clear();
  if (m_csv) m_csv->StartOver();
}

void LiveSession::Finish() {
  EndFrame();
  // A recording that heard not one frame (a TNC that never answered or
  // stayed silent) leaves no empty log and CSV behind.
  if (m_recorder && m_recorder->Size() == 0) {
    m_recorder->RemoveIfEmpty();
    if (m_csv) m_csv->Remove();
    m_recordedNothing = true;
  } else if (m_csv) {
    m_csv->Flush();
    m_csv->Close();
  }
  Tell();
}

}  // namespace qelta
