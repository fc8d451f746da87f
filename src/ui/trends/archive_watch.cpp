/*
 * Compares a small fingerprint of the archive with the one last seen and emits changed when they
 * differ. A timer drives Check, which looks at the files directly or queues a question to the
 * worker on its own thread; both ways end in Take, which alone decides whether something changed.
 * Mark moves the point of comparison to the newest look.
 */
#include "ui/trends/archive_watch.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "archive/change_mark.h"
#include "archive/sql/postgres_connection.h"
#include "ui/common/archive_location.h"
#include "ui/common/qt_text.h"
#include "ui/common/worker_thread.h"

namespace qelta::ui {
namespace {

namespace fs = std::filesystem;

// Size and time of a file, or -1 for each when it is not there (a
// write-ahead log comes and goes with the connections).
std::pair<std::int64_t, std::int64_t> SizeAndTime(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return {-1, -1};
  // The file can vanish between the two calls; the size is then dropped too, so a look never holds
  // half a file.
  const auto time = fs::last_write_time(path, error);
  if (error) return {-1, -1};
  return {static_cast<std::int64_t>(size), static_cast<std::int64_t>(time.time_since_epoch().count())};
}

}  // namespace

ServerLookWorker::ServerLookWorker(std::string uri) : m_uri(std::move(uri)) {}

ServerLookWorker::~ServerLookWorker() = default;

// Each call ends in one looked signal, failed or not: ArchiveWatch asks nothing more until it
// arrives.
void ServerLookWorker::Look() {
  try {
    if (!m_sql) m_sql = archive::ConnectPostgres(m_uri);
    const archive::ChangeMark mark = archive::ReadChangeMark(*m_sql);
    emit looked(true, mark.lastReception, mark.logs);
  } catch (const std::exception&) {
    m_sql.reset();  // a server that went away: connect afresh next time
    emit looked(false, 0, 0);
  }
}

ArchiveWatch::ArchiveWatch(QString location, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_location(std::move(location)) {
  if (IsServerLocation(m_location)) {
    auto* thread = new WorkerThread;
    m_serverThread = thread;
    m_serverLook = new ServerLookWorker(ToLocationString(m_location));
    connect(m_serverLook, &ServerLookWorker::looked, this, [this](bool answered, qint64 lastReception, qint64 logs) {
      m_asking = false;
      Take(answered ? std::optional<Look>(Look{lastReception, logs, 0, 0}) : std::nullopt);
    });
    thread->Run(m_serverLook);
    AskServer();  // the first answer is what counts as seen
  } else {
    m_seen = m_last = LookAtFiles();
  }
  connect(&m_timer, &QTimer::timeout, this, &ArchiveWatch::Check);
  m_timer.start(interval);
}

ArchiveWatch::~ArchiveWatch() {
  if (m_serverThread == nullptr) return;
  // The look under way finishes on its thread, which then ends and goes.
  disconnect(m_serverLook, nullptr, this, nullptr);
  m_serverThread->quit();
}

void ArchiveWatch::Mark() {
  // Files can be looked at on the spot; a server would make the window wait, so its newest answer
  // serves, or none if that look failed.
  if (m_serverLook == nullptr) m_last = LookAtFiles();
  m_seen = m_last;
}

ArchiveWatch::Look ArchiveWatch::LookAtFiles() const {
  const fs::path archive(ToPathString(m_location));
  const auto [size, time] = SizeAndTime(archive);
  const auto [walSize, walTime] = SizeAndTime(fs::path(archive.string() + "-wal"));
  return {size, time, walSize, walTime};
}

void ArchiveWatch::Check() {
  if (m_serverLook != nullptr) {
    AskServer();
  } else {
    Take(LookAtFiles());
  }
}

void ArchiveWatch::AskServer() {
  // One question at a time: while a server takes five seconds to answer, the ticks in between add
  // nothing to the worker's queue.
  if (m_asking || m_serverThread == nullptr) return;
  m_asking = true;
  QMetaObject::invokeMethod(m_serverLook, &ServerLookWorker::Look, Qt::QueuedConnection);
}

void ArchiveWatch::Take(std::optional<Look> look) {
  m_last = look;
  if (!look) {
    m_missed = true;
    return;
  }
  // With an earlier look the values decide: {100, 5, 0, 0} then {100, 6, 0, 0} is a change.
  // Without one, either this is the first answer, which is no change, or looks have failed, and
  // then the answer counts as a change.
  const bool differs = m_seen ? *m_seen != *look : m_missed;
  m_seen = look;
  m_missed = false;
  if (differs) emit changed();
}

}  // namespace qelta::ui
