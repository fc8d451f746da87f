#include "network/qt/forwarder.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <algorithm>

#include "model/error.h"
#include "network/outbox.h"
#include "network/qt/sids_sender.h"

namespace qelta::network {
namespace {

// The room made ready at the start: a burst of this many beacons (a
// TNC's store played back at once), whose frames are 92 bytes. Pages
// first touched during the burst would cost the pipeline a fault each,
// which is most of what a burst costs it.
constexpr std::size_t PreparedFrames = 65536;
constexpr std::size_t PreparedFrameSize = 96;

// The system's certificate authorities, and the one given: verification
// stays on whatever is given.
QSslConfiguration TlsWith(const std::string& caFile) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (caFile.empty()) return tls;
  QFile file(QString::fromStdString(caFile));
  if (!file.open(QIODevice::ReadOnly)) {
    throw QeltaError("cannot read certificate authority " + caFile + ": " + file.errorString().toStdString());
  }
  const QList<QSslCertificate> authorities = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
  if (authorities.isEmpty()) throw QeltaError("certificate authority " + caFile + ": no PEM certificate in it");
  tls.addCaCertificates(authorities);
  return tls;
}

}  // namespace

void HeardFrames::Add(std::span<const std::uint8_t> frame, std::int64_t receivedMs) {
  m_heard.push_back({m_bytes.size(), frame.size(), receivedMs});
  m_bytes.insert(m_bytes.end(), frame.begin(), frame.end());
}

void HeardFrames::Clear() {
  m_bytes.clear();
  m_heard.clear();
}

void HeardFrames::Prepare() {
  // Written once, so that the pages are there before the first burst.
  m_bytes.resize(std::max(m_bytes.size(), PreparedFrames * PreparedFrameSize));
  m_heard.resize(std::max(m_heard.size(), PreparedFrames));
  Clear();
}

Forwarder::Forwarder(const ForwarderOptions& options, QObject* parent) : QObject(parent) {
  const QSslConfiguration tls = TlsWith(options.caFile);
  if (options.besideReception) m_heard.Prepare();
  auto outbox = std::make_unique<Outbox>(options.outboxPath);
  m_thread = std::make_unique<QThread>();
  m_thread->setObjectName(QStringLiteral("forwarder"));
  m_sender = new SidsSender(*this, std::move(outbox), options, tls);
  m_sender->moveToThread(m_thread.get());
  connect(m_thread.get(), &QThread::finished, m_sender, &QObject::deleteLater);
  m_thread->start();
  QMetaObject::invokeMethod(
      m_sender, [sender = m_sender] { sender->Start(); }, Qt::QueuedConnection);
}

Forwarder::~Forwarder() { Stop(); }

void Forwarder::Take(std::span<const std::uint8_t> frame, std::int64_t receivedMs) {
  bool wake = false;
  {
    const std::lock_guard lock(m_heardMutex);
    if (m_stopped) return;
    wake = m_heard.Empty();
    m_heard.Add(frame, receivedMs);
  }
  if (wake)
    QMetaObject::invokeMethod(
        m_sender, [sender = m_sender] { sender->Drain(); }, Qt::QueuedConnection);
}

void Forwarder::TakeHeard(HeardFrames& into) {
  const std::lock_guard lock(m_heardMutex);
  std::swap(m_heard, into);
}

ForwardCounts Forwarder::Counts() const {
  return {m_forwarded.load(), std::max<std::int64_t>(0, m_waiting.load()),
          m_refused.load(),   m_failures.load(),
          m_notQueued.load(), std::max<std::int64_t>(0, m_allPausedUntilMs.load() - NowMs())};
}

std::string Forwarder::StatusText() const {
  const ForwardCounts counts = Counts();
  std::string text = "forwarded " + std::to_string(counts.forwarded) + ", waiting " + std::to_string(counts.waiting);
  if (counts.refused > 0) text += ", refused " + std::to_string(counts.refused);
  // Still in the recorded log: qelta-archive add, then upload, sends them.
  if (counts.notQueued > 0) text += ", not forwarded " + std::to_string(counts.notQueued) + " (the outbox was full)";
  return text;
}

void Forwarder::Stop() {
  {
    const std::lock_guard lock(m_heardMutex);
    if (m_stopped) return;
    m_stopped = true;
  }
  QMetaObject::invokeMethod(
      m_sender, [sender = m_sender] { sender->Shutdown(); }, Qt::BlockingQueuedConnection);
  m_thread->quit();
  m_thread->wait();
}

}  // namespace qelta::network
