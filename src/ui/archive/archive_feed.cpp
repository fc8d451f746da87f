#include "ui/archive/archive_feed.h"

#include <deque>
#include <exception>
#include <optional>

#include "archive/archive.h"

namespace qelta::ui {

struct ArchiveFeed::LiveState {
  std::optional<archive::Archive> archive;
  archive::GrowingLog log;
  std::deque<LiveBatch> waiting;  // in order; the first failed last time

  // Writes the waiting batches in order; returns the new beacons, or
  // throws with the first batch that fails still waiting.
  std::uint64_t Write(const std::string& archivePath) {
    std::uint64_t added = 0;
    while (!waiting.empty()) {
      const LiveBatch& batch = waiting.front();
      try {
        if (batch.startsOver) log.StartOver();
        if (!archive) archive.emplace(archivePath);
        added += archive->AddToGrowingLog(log, batch.log, [&](const archive::Archive::ReceptionSink& sink) {
          for (const LiveReception& r : batch.receptions) sink({r.frame, r.satTime, r.offset, r.receivedMs});
        }).added;
      } catch (...) {
        archive.reset();  // opened again next time: the problem may be over
        // The log has started over already: not twice when tried again.
        waiting.front().startsOver = false;
        throw;
      }
      waiting.pop_front();
    }
    return added;
  }
};

ArchiveFeed::ArchiveFeed(QString archivePath, QObject* parent)
    : QObject(parent),
      m_archivePath(std::move(archivePath)),
      m_worker(new QObject),
      m_liveState(std::make_unique<LiveState>()) {
  m_worker->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start(QThread::LowPriority);
}

ArchiveFeed::~ArchiveFeed() {
  m_closing = true;
  // Asked after the work already posted, so all of it is done first.
  QMetaObject::invokeMethod(m_worker, [this] { m_thread.quit(); }, Qt::QueuedConnection);
  m_thread.wait();
}

void ArchiveFeed::Post(const std::function<void()>& work) {
  ++m_pending;
  QMetaObject::invokeMethod(m_worker, work, Qt::QueuedConnection);
}

QString ArchiveFeed::Problem(const std::exception& e) const {
  return QStringLiteral("archive '%1': %2").arg(m_archivePath, QString::fromStdString(e.what()));
}

void ArchiveFeed::Add(const QString& logPath) {
  const std::string archivePath = m_archivePath.toStdString();
  Post([this, archivePath, logPath] {
    qint64 added = 0;
    QString problem;
    try {
      archive::Archive archive(archivePath);
      added = static_cast<qint64>(archive.AddLog(logPath.toStdString()).added);
    } catch (const std::exception& e) {
      problem = Problem(e);
    }
    QMetaObject::invokeMethod(
        this, [this, logPath, added, problem] { Report(logPath, added, problem); }, Qt::QueuedConnection);
  });
}

void ArchiveFeed::BeginLive() {
  QMetaObject::invokeMethod(m_worker, [this] { m_liveState->log = archive::GrowingLog(); }, Qt::QueuedConnection);
}

void ArchiveFeed::AddLive(LiveBatch batch) {
  const QString logPath = QString::fromStdString(batch.log.path);
  auto shared = std::make_shared<LiveBatch>(std::move(batch));
  const std::string archivePath = m_archivePath.toStdString();
  Post([this, shared, logPath, archivePath] {
    m_liveState->waiting.push_back(std::move(*shared));
    qint64 added = 0;
    QString problem;
    try {
      added = static_cast<qint64>(m_liveState->Write(archivePath));
    } catch (const std::exception& e) {
      problem = Problem(e);
    }
    QMetaObject::invokeMethod(
        this, [this, logPath, added, problem] { Report(logPath, added, problem); }, Qt::QueuedConnection);
  });
}

void ArchiveFeed::EndLive() {
  const std::string archivePath = m_archivePath.toStdString();
  Post([this, archivePath] {
    QString problem;
    if (!m_liveState->waiting.empty()) {
      try {
        m_liveState->Write(archivePath);
      } catch (const std::exception& e) {
        problem = Problem(e);
      }
    }
    m_liveState->waiting.clear();
    m_liveState->archive.reset();
    m_liveState->log = archive::GrowingLog();
    QMetaObject::invokeMethod(
        this, [this, problem] { Report({}, 0, problem); }, Qt::QueuedConnection);
  });
}

void ArchiveFeed::Report(const QString& logPath, qint64 newBeacons, const QString& problem) {
  --m_pending;
  if (m_closing || (logPath.isEmpty() && problem.isEmpty())) return;
  if (problem.isEmpty()) {
    emit added(logPath, newBeacons);
  } else {
    emit failed(problem);
  }
}

}  // namespace qelta::ui
