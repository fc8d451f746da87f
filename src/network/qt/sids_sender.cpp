#include "network/qt/sids_sender.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <chrono>

#include "model/error.h"
#include "network/sids_body.h"

namespace qelta::network {
namespace {

// Qt opens up to six connections to a host for HTTP/1.1: as many requests
// at a time keep them all busy.
constexpr int MostInFlight = 6;
// Answers are recorded in the outbox in batches this often, or sooner when
// this many came.
constexpr int FlushEveryMs = 100;
constexpr std::size_t FlushAtResults = 500;
// The longest a request keeps its frames to itself beyond its timeout: a
// program that ended meanwhile leaves them to the next one after that.
constexpr std::int64_t LeaseMarginMs = 5'000;
// How often an idle sender with frames waiting looks at the outbox again.
constexpr std::int64_t IdleLookMs = 1'000;
constexpr std::int64_t LongestTimerMs = 60'000;
constexpr qint64 LongestAnswerKept = 4096;
// The lowest priority: beside the pipeline on one core, this thread gets
// a seventieth of it.
constexpr int SenderNiceness = 19;

// The calling thread yields its core to the pipeline that reads the TNC
// and to everything else the station runs; the threads it starts (Qt's
// network thread) inherit this. Not SCHED_IDLE: starved that far on a
// busy machine, a post whose connection closed mid-answer was at times
// taken twice by the server.
void YieldToReception() { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), SenderNiceness); }

}  // namespace

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SidsSender::SidsSender(Forwarder& owner, std::unique_ptr<Outbox> outbox, const ForwarderOptions& options,
                       const QSslConfiguration& tls)
    : m_owner(owner), m_outbox(std::move(outbox)), m_options(options), m_bodies(options.station), m_tls(tls) {
  if (options.besideReception) m_batch.Prepare();
  for (const std::string& url : options.servers) m_servers.push_back(Server{url, 0, 0, 0, {}});
  m_pumpTimer.setSingleShot(true);
  connect(&m_pumpTimer, &QTimer::timeout, this, &SidsSender::Pump);
  m_flushTimer.setSingleShot(true);
  connect(&m_flushTimer, &QTimer::timeout, this, &SidsSender::Flush);
}

SidsSender::~SidsSender() = default;

void SidsSender::Start() {
  // Below the pipeline that reads the TNC: on a busy machine the frames
  // wait longer in memory, the reception never does.
  if (m_options.besideReception) YieldToReception();
  // Made here, so that it lives on this thread.
  m_manager = new QNetworkAccessManager(this);
  m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  CountWaiting();
  Drain();
}

// What waits is what the outbox says: another program on the same outbox
// (a live pass beside an upload, two uploads) may have sent some of it.
void SidsSender::CountWaiting() {
  std::int64_t waiting = 0;
  try {
    for (const Server& server : m_servers) waiting += m_outbox->Counts(server.url).waiting;
  } catch (const QeltaError& error) {
    emit m_owner.trouble(QString::fromStdString(error.what()));
    return;
  }
  m_owner.m_waiting = waiting;
  Tell();
}

void SidsSender::Drain() {
  m_owner.TakeHeard(m_batch);
  if (!m_batch.Empty()) {
    std::vector<OutgoingFrame> frames;
    frames.reserve(m_batch.Frames().size() * m_servers.size());
    for (const HeardFrames::Heard& heard : m_batch.Frames()) {
      const auto bytes = m_batch.Bytes(heard);
      const std::string body = m_bodies.Body(bytes, heard.receivedMs);
      for (const Server& server : m_servers) {
        frames.push_back({server.url, heard.receivedMs, {bytes.begin(), bytes.end()}, body});
      }
    }
    const auto heard = static_cast<std::int64_t>(m_batch.Frames().size());
    m_batch.Clear();
    try {
      m_owner.m_waiting += static_cast<std::int64_t>(m_outbox->Add(frames));
      if (!m_queueTrouble.empty()) emit m_owner.trouble(QStringLiteral("the outbox takes beacons again"));
      m_queueTrouble.clear();
    } catch (const QeltaError& error) {
      m_owner.m_notQueued += heard;
      // Once while it lasts, not once a piece.
      if (error.what() != m_queueTrouble) {
        emit m_owner.trouble(QString::fromStdString(std::string(error.what()) + "; these beacons are not forwarded"));
      }
      m_queueTrouble = error.what();
    }
    Tell();
  }
  if (!m_shuttingDown) Pump();
}

void SidsSender::Pump() {
  if (m_shuttingDown || !m_manager) return;
  const std::int64_t now = NowMs();
  for (std::size_t i = 0; i < m_servers.size(); ++i) {
    Server& server = m_servers[i];
    if (server.pauseUntilMs > now || server.inFlight >= MostInFlight) continue;
    const auto free = static_cast<std::size_t>(MostInFlight - server.inFlight);
    std::vector<OutboxEntry> due;
    try {
      due = m_outbox->TakeDue(server.url, now, free, now + m_options.timeoutMs + LeaseMarginMs);
    } catch (const QeltaError& error) {
      Trouble(server, error.what(), FirstPauseMs);
      continue;
    }
    for (const OutboxEntry& entry : due) Post(i, entry);
  }
  ScheduleNextPump();
}

void SidsSender::ScheduleNextPump() {
  // Nothing under way here and every answer recorded: the count is taken
  // again, or frames another program sent would be waited for for ever.
  const bool idle = m_results.empty() &&
                    std::all_of(m_servers.begin(), m_servers.end(), [](const Server& s) { return s.inFlight == 0; });
  if (idle) CountWaiting();
  const std::int64_t now = NowMs();
  std::optional<std::int64_t> next;
  for (const Server& server : m_servers) {
    if (server.inFlight >= MostInFlight) continue;  // an answer pumps again
    std::optional<std::int64_t> due;
    try {
      due = m_outbox->NextDueMs(server.url);
    } catch (const QeltaError&) {
      due = now + FirstPauseMs;
    }
    if (!due) continue;
    const std::int64_t at = std::max(*due, server.pauseUntilMs);
    next = next ? std::min(*next, at) : at;
  }
  if (!next) return;
  // Idle with frames waiting, perhaps under another program's lease: looked
  // at again soon, as that program may send them well before it runs out.
  const std::int64_t longest = idle && m_owner.m_waiting > 0 ? IdleLookMs : LongestTimerMs;
  const std::int64_t wait = std::clamp<std::int64_t>(*next - now, 0, longest);
  if (wait == 0 && std::all_of(m_servers.begin(), m_servers.end(), [](const Server& s) { return s.inFlight > 0; })) {
    return;  // every server is busy: its answers pump again
  }
  m_pumpTimer.start(static_cast<int>(std::max<std::int64_t>(wait, 1)));
}

void SidsSender::Post(std::size_t server, const OutboxEntry& entry) {
  QNetworkRequest request(QUrl(QString::fromStdString(m_servers[server].url)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(SidsContentType.data(), SidsContentType.size()));
  request.setTransferTimeout(m_options.timeoutMs);
  request.setSslConfiguration(m_tls);
  request.setRawHeader("User-Agent", QByteArray("QELTA/") + QByteArray(QeltaVersion().data(), QeltaVersion().size()));
  QNetworkReply* reply = m_manager->post(request, QByteArray::fromStdString(entry.body));
  ++m_servers[server].inFlight;
  m_inFlight.push_back({reply, server, entry.id});
  connect(reply, &QNetworkReply::finished, this, [this, reply, server, id = entry.id] { Answered(reply, server, id); });
}

void SidsSender::Answered(QNetworkReply* reply, std::size_t server, std::int64_t id) {
  reply->deleteLater();
  if (std::erase_if(m_inFlight, [reply](const InFlight& f) { return f.reply == reply; }) == 0) return;
  --m_servers[server].inFlight;
  ServerAnswer answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (answer.status == 0) {
    // Qt ends a request past its transfer timeout as if cancelled.
    const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError && !m_shuttingDown;
    answer.reason = timedOut ? "no answer within " + std::to_string(m_options.timeoutMs / 1000) + " s"
                             : reply->errorString().toStdString();
  } else if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
    // A status line came, then the connection failed: no whole answer.
    answer.status = 0;
    answer.reason = reply->errorString().toStdString();
  } else {
    answer.reason = reply->read(LongestAnswerKept).toStdString();
    answer.retryAfter = reply->rawHeader("Retry-After").toStdString();
  }
  if (m_shuttingDown) {
    // Cut off by the end of the run: not the server's answer.
    if (reply->error() == QNetworkReply::OperationCanceledError) answer = {};
    if (answer.status == 0) {
      m_results.push_back({id, OutboxResult::State::Waiting, NowMs(), "ended before the server answered"});
      return;
    }
  }
  Judge(server, id, answer);
  if (m_results.size() >= FlushAtResults) Flush();
  if (!m_flushTimer.isActive()) m_flushTimer.start(FlushEveryMs);
  Pump();
}

void SidsSender::Judge(std::size_t index, std::int64_t id, const ServerAnswer& answer) {
  Server& server = m_servers[index];
  const std::int64_t now = NowMs();
  const AnswerVerdict verdict = JudgeAnswer(answer, server.failuresInARow, now);
  switch (verdict.kind) {
    case AnswerVerdict::Kind::Sent:
      m_results.push_back({id, OutboxResult::State::Sent, 0, {}});
      ++m_owner.m_forwarded;
      --m_owner.m_waiting;
      server.failuresInARow = 0;
      server.lastTrouble.clear();
      break;
    case AnswerVerdict::Kind::Refused:
      m_results.push_back({id, OutboxResult::State::Refused, 0, verdict.reason});
      ++m_owner.m_refused;
      --m_owner.m_waiting;
      server.failuresInARow = 0;
      break;
    case AnswerVerdict::Kind::TryAgain:
      m_results.push_back({id, OutboxResult::State::Waiting, verdict.nextTryMs, verdict.reason});
      // Requests that were under way when the server began to fail count
      // as one failure with the first.
      if (now >= server.pauseUntilMs) {
        ++server.failuresInARow;
        server.pauseUntilMs = verdict.nextTryMs;
        Trouble(server, verdict.reason, verdict.nextTryMs - now);
      }
      break;
  }
  int worst = 0;
  std::int64_t soonest = 0;
  bool allFailing = true;
  for (const Server& s : m_servers) {
    worst = std::max(worst, s.failuresInARow);
    allFailing = allFailing && s.failuresInARow > 0;
    soonest = soonest == 0 ? s.pauseUntilMs : std::min(soonest, s.pauseUntilMs);
  }
  m_owner.m_failures = worst;
  m_owner.m_allPausedUntilMs = allFailing ? soonest : 0;
}

void SidsSender::Trouble(Server& server, const std::string& reason, std::int64_t pauseMs) {
  const std::string seconds = std::to_string((std::max<std::int64_t>(pauseMs, 0) + 999) / 1000);
  if (reason != server.lastTrouble) {
    emit m_owner.trouble(QString::fromStdString("forwarding to " + server.url + ": " + reason +
                                                "; the beacons wait, next try in " + seconds + " s"));
  }
  server.lastTrouble = reason;
}

void SidsSender::Flush() {
  if (m_results.empty()) return;
  try {
    m_outbox->Record(m_results, NowMs());
  } catch (const QeltaError& error) {
    // The answers stay unrecorded: those frames are sent again later,
    // never lost.
    emit m_owner.trouble(QString::fromStdString(error.what()));
  }
  m_results.clear();
  Tell();
  // The rows answered no longer hold their leases: the next try is as the
  // answers said.
  if (!m_shuttingDown) ScheduleNextPump();
}

void SidsSender::Tell() { emit m_owner.countsChanged(); }

void SidsSender::Shutdown() {
  Drain();
  m_shuttingDown = true;
  m_pumpTimer.stop();
  const std::vector<InFlight> unanswered = m_inFlight;
  for (const InFlight& f : unanswered) f.reply->abort();
  // Those whose end did not come at once go back to waiting all the same.
  for (const InFlight& f : m_inFlight) {
    m_results.push_back({f.id, OutboxResult::State::Waiting, NowMs(), "ended before the server answered"});
  }
  m_inFlight.clear();
  Flush();
  m_flushTimer.stop();
}

}  // namespace qelta::network
