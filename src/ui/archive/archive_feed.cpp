#include "ui/archive/archive_feed.h"

#include <sys/stat.h>

#include <deque>
#include <exception>
#include <optional>

#include "archive/archive.h"
#include "archive/open_archive.h"
#include "model/error.h"
#include "ui/archive/archive_probe.h"
#include "ui/archive/archive_trouble.h"
#include "ui/common/archive_location.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {

namespace {

// Which file is at path now: device and inode, or nothing.
std::optional<std::pair<dev_t, ino_t>> FileAt(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::pair{info.st_dev, info.st_ino};
}

}  // namespace

struct ArchiveFeed::LiveState {
  // Where the pass goes: the archive of its start, to its end.
  QString location;
  std::optional<archive::Archive> archive;
  archive::GrowingLog log;
  std::deque<archive::LiveBatch> waiting;  // in order; the first failed last time
  // The archive file the pass went into first: another file in its place
  // (deleted, replaced) lacks the pass's earlier beacons, so the pass is
  // not archived further there and its log is left for a later add. (A
  // server's database has no such mark to look at cheaply: not checked.)
  std::optional<std::pair<dev_t, ino_t>> file;
  bool abandoned = false;

  void Reset(const QString& passLocation = {}) {
    location = passLocation;
    archive.reset();
    log = archive::GrowingLog();
    waiting.clear();
    file.reset();
    abandoned = false;
  }

  // Writes the waiting batches in order; returns what they added, or
  // throws with the first batch that fails still waiting.
  ArchiveChange Write() {
    ArchiveChange change;
    while (!waiting.empty() && !abandoned) {
      const archive::LiveBatch& batch = waiting.front();
      try {
        if (batch.startsOver) log.StartOver();
        if (!archive) archive.emplace(archive::OpenArchive(ToLocationString(location)));
        if (!IsServerLocation(location)) CheckSameFile(ToLocationString(location));
        change += archive->AddToGrowingLog(log, batch.log, [&](const archive::Archive::ReceptionSink& sink) {
          for (const archive::LiveReception& r : batch.receptions) sink({r.frame, r.satTime, r.offset, r.receivedMs});
        });
      } catch (...) {
        archive.reset();  // opened again next time: the problem may be over
        // The log has started over already: not twice when tried again.
        if (!waiting.empty()) waiting.front().startsOver = false;
        throw;
      }
      waiting.pop_front();
    }
    return change;
  }

  void CheckSameFile(const std::string& archivePath) {
    const auto now = FileAt(archivePath);
    if (!file) file = now;
    if (now && now == file) return;
    abandoned = true;
    waiting.clear();
    throw QeltaError("another file took its place during the live pass; add the pass's log again afterwards");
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
  QMetaObject::invokeMethod(
      m_worker, [this] { m_thread.quit(); }, Qt::QueuedConnection);
  if (m_thread.wait(QDeadlineTimer(FinishTime))) return;
  m_giveUp = true;
  m_thread.wait();
}

void ArchiveFeed::Post(const std::function<void()>& work) {
  ++m_pending;
  QMetaObject::invokeMethod(
      m_worker,
      [this, work] {
        if (m_giveUp) return;
        // The live pass's archive, once opened here, keeps giving up too.
        const archive::GiveUpScope scope(m_giveUp);
        work();
      },
      Qt::QueuedConnection);
}

QString ArchiveFeed::Problem(const QString& location, const std::exception& e) {
  return WithoutPasswordsOf(location, ArchiveTrouble(ShownLocation(location), QString::fromStdString(e.what())));
}

void ArchiveFeed::Add(const QString& logPath) {
  Post([this, location = m_archivePath, logPath] {
    ArchiveChange change;
    QString problem;
    try {
      archive::Archive archive = archive::OpenArchive(ToLocationString(location));
      change += archive.AddLog(ToPathString(logPath));
    } catch (const std::exception& e) {
      problem = Problem(location, e);
    }
    QMetaObject::invokeMethod(
        this, [this, logPath, change, problem] { Report(logPath, change, problem); }, Qt::QueuedConnection);
  });
}

void ArchiveFeed::Check(const QString& location) {
  Post([this, location] {
    const ArchiveProbe probe = ProbeArchive(location);
    QMetaObject::invokeMethod(
        this,
        [this, location, probe] {
          --m_pending;
          if (!m_closing) emit checked(location, probe);
        },
        Qt::QueuedConnection);
  });
}

void ArchiveFeed::BeginLive() {
  QMetaObject::invokeMethod(
      m_worker, [this, location = m_archivePath] { m_liveState->Reset(location); }, Qt::QueuedConnection);
}

void ArchiveFeed::AddLive(archive::LiveBatch batch) {
  const QString logPath = FromPathString(batch.log.path);
  auto shared = std::make_shared<archive::LiveBatch>(std::move(batch));
  Post([this, shared, logPath] {
    if (m_liveState->abandoned) {
      QMetaObject::invokeMethod(
          this, [this] { Report({}, {}, {}); }, Qt::QueuedConnection);
      return;
    }
    m_liveState->waiting.push_back(std::move(*shared));
    ArchiveChange change;
    QString problem;
    try {
      change = m_liveState->Write();
    } catch (const std::exception& e) {
      problem = Problem(m_liveState->location, e);
    }
    QMetaObject::invokeMethod(
        this, [this, logPath, change, problem] { Report(logPath, change, problem); }, Qt::QueuedConnection);
  });
}

void ArchiveFeed::EndLive() {
  Post([this] {
    QString problem;
    if (!m_liveState->waiting.empty() && !m_liveState->abandoned) {
      try {
        m_liveState->Write();
      } catch (const std::exception& e) {
        problem = Problem(m_liveState->location, e);
      }
    }
    m_liveState->Reset();
    QMetaObject::invokeMethod(
        this, [this, problem] { Report({}, {}, problem); }, Qt::QueuedConnection);
  });
}

void ArchiveFeed::Report(const QString& logPath, ArchiveChange change, const QString& problem) {
  --m_pending;
  if (m_closing || (logPath.isEmpty() && problem.isEmpty())) return;
  if (problem.isEmpty()) {
    emit added(logPath, change.newBeacons, change.receptions);
  } else {
    emit failed(problem);
  }
}

}  // namespace qelta::ui
