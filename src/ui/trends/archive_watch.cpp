#include "ui/trends/archive_watch.h"

#include <filesystem>
#include <system_error>

#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

namespace fs = std::filesystem;

// Size and time of a file, or -1 for each when it is not there (a
// write-ahead log comes and goes with the connections).
std::pair<std::int64_t, std::int64_t> SizeAndTime(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return {-1, -1};
  const auto time = fs::last_write_time(path, error);
  if (error) return {-1, -1};
  return {static_cast<std::int64_t>(size), static_cast<std::int64_t>(time.time_since_epoch().count())};
}

}  // namespace

ArchiveWatch::ArchiveWatch(QString archivePath, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_archivePath(std::move(archivePath)) {
  m_seen = LookNow();
  connect(&m_timer, &QTimer::timeout, this, &ArchiveWatch::Check);
  m_timer.start(interval);
}

void ArchiveWatch::Mark() { m_seen = LookNow(); }

ArchiveWatch::Look ArchiveWatch::LookNow() const {
  const fs::path archive(ToPathString(m_archivePath));
  const auto [size, time] = SizeAndTime(archive);
  const auto [walSize, walTime] = SizeAndTime(fs::path(archive.string() + "-wal"));
  return {size, time, walSize, walTime};
}

void ArchiveWatch::Check() {
  const Look now = LookNow();
  if (now == m_seen) return;
  m_seen = now;
  emit changed();
}

}  // namespace qelta::ui
