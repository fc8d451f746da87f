/*
 * Follows a growing log by polling: Start emits what the file already holds, then a timer looks at
 * the path again and again. m_offset is the next unread byte of the file open in m_fd. Each look
 * first checks whether the path now names another file or the file has shrunk, then reads on from
 * m_offset.
 */
#include "live/followed_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qelta::live {
namespace {

// Often enough that an appended beacon is decoded well within a second.
constexpr int LookEveryMs = 200;
constexpr qint64 ReadSize = 256 << 10;

}  // namespace

FollowedLog::FollowedLog(QString path, QObject* parent) : LiveSource(parent), m_path(std::move(path)) {
  connect(&m_look, &QTimer::timeout, this, &FollowedLog::Look);
}

FollowedLog::~FollowedLog() {
  if (m_fd >= 0) ::close(m_fd);
}

void FollowedLog::Start() {
  if (!Open()) {
    emit failed("cannot open log '" + m_path + "': " + QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  ReadNew();
  m_look.start(LookEveryMs);
}

void FollowedLog::Stop() { m_look.stop(); }

bool FollowedLog::Open() {
  const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  ::fstat(fd, &info);
  // The old descriptor is given up only once the new open has succeeded, so a failure leaves the
  // old state whole and the next look can retry.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  m_inode = info.st_ino;
  m_device = info.st_dev;
  m_offset = 0;
  return true;
}

void FollowedLog::Look() {
  struct stat byName {};
  if (::stat(m_path.toLocal8Bit().constData(), &byName) != 0) {
    // Rotated away and not yet made anew: keep what was read, wait.
    if (!m_missing) emit stateChanged("waiting for '" + m_path + "' to appear again");
    m_missing = true;
    return;
  }
  // Inode numbers are unique only within one device, so both are compared.
  if (byName.st_ino != m_inode || byName.st_dev != m_device) {
    if (!Open()) return;
    m_missing = false;
    emit startedOver("'" + m_path + "' was replaced; starting over on the new file");
  } else {
    struct stat open {};
    ::fstat(m_fd, &open);
    // With 5000 bytes read and a size of 1200, reading at m_offset would find nothing, so it
    // restarts at 0.
    if (open.st_size < m_offset) {
      m_offset = 0;
      emit startedOver("'" + m_path + "' shrank; starting over from its beginning");
    }
  }
  ReadNew();
}

void FollowedLog::ReadNew() {
  QByteArray buffer(ReadSize, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::pread(m_fd, buffer.data(), static_cast<size_t>(ReadSize), m_offset);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file for now; m_offset stays put for the next look.
    if (n <= 0) return;
    m_offset += n;
    emit bytesReceived(QByteArray(buffer.constData(), static_cast<qsizetype>(n)));
  }
}

}  // namespace qelta::live
