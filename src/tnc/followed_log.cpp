/*
 * Follows a growing file by polling. Start opens it, reads what is there and starts the timer;
 * each Look then compares the name and the open file with what was seen before and, unless the
 * name is gone or cannot be opened, ends in ReadNew. Another file under the name leads to Open, a
 * shorter or rewritten one to Restart. Both set the offset to 0 and drop the kept bytes, and
 * startedOver goes out before any of the new content. Keep stores the bytes that ReadStillThere
 * checks.
 */
#include "tnc/followed_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qelta::tnc {
namespace {

// Often enough that an appended beacon is decoded well within a second.
constexpr int LookEveryMs = 200;

// The bytes read at each end of what was read that must still be there:
// another log copied over this one differs in them.
constexpr long long KeptBytes = 4096;

long long ModifiedNs(const struct stat& info) {
  return static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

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

// Only the looking ends; the descriptor stays open until the destructor or the next Open closes
// it.
void FollowedLog::Stop() { m_look.stop(); }

bool FollowedLog::Open() {
  const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  ::fstat(fd, &info);
  // The old file is closed only once the new one is open, so a failed open leaves the descriptor
  // and offset as they were.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  // An inode number is unique only within one file system, so the device is kept with it.
  m_inode = info.st_ino;
  m_device = info.st_dev;
  m_offset = 0;
  m_head.clear();
  m_tail.clear();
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
  if (byName.st_ino != m_inode || byName.st_dev != m_device) {
    // After a failed open the stored inode still differs from the one under the name, so the next
    // look tries again.
    if (!Open()) return;
    m_missing = false;
    emit startedOver("'" + m_path + "' was replaced; starting over on the new file");
  } else {
    struct stat open {};
    ::fstat(m_fd, &open);
    // The kept bytes are compared only when size or time has moved, which spares an idle file any
    // check of its content. Both start at -1, so the first look counts as a change.
    const bool changed = open.st_size != m_seenSize || ModifiedNs(open) != m_seenModified;
    m_seenSize = open.st_size;
    m_seenModified = ModifiedNs(open);
    if (open.st_size < m_offset) {
      Restart("'" + m_path + "' shrank; starting over from its beginning");
    } else if (changed && !ReadStillThere()) {
      Restart("'" + m_path + "' was rewritten; starting over from its beginning");
    }
  }
  ReadNew();
}

void FollowedLog::Restart(const QString& reason) {
  m_offset = 0;
  m_head.clear();
  m_tail.clear();
  emit startedOver(reason);
}

// Whether the first and the last bytes read are still where they were.
bool FollowedLog::ReadStillThere() const {
  QByteArray now(static_cast<qsizetype>(KeptBytes), Qt::Uninitialized);
  const auto same = [&](const QByteArray& kept, long long at) {
    const ssize_t n = ::pread(m_fd, now.data(), static_cast<size_t>(kept.size()), at);
    return n == kept.size() && std::memcmp(now.constData(), kept.constData(), static_cast<size_t>(n)) == 0;
  };
  // The tail ends at m_offset: after 10000 bytes its 4096 start at 5904.
  return same(m_head, 0) && same(m_tail, m_offset - m_tail.size());
}

void FollowedLog::ReadNew() {
  QByteArray buffer(ReadSize, Qt::Uninitialized);
  for (;;) {
    // pread is given the position, so setting m_offset to 0 is all it takes to read from the start
    // again.
    const ssize_t n = ::pread(m_fd, buffer.data(), static_cast<size_t>(ReadSize), m_offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // The kept bytes and the offset are brought up to date before the signal, so a receiver runs
    // when this piece is already counted.
    Keep(buffer.constData(), n);
    m_offset += n;
    emit bytesReceived(QByteArray::fromRawData(buffer.constData(), static_cast<qsizetype>(n)));
  }
}

void FollowedLog::Keep(const char* bytes, long long n) {
  if (m_head.size() < KeptBytes) m_head.append(bytes, static_cast<qsizetype>(std::min(n, KeptBytes - m_head.size())));
  const long long fromNew = std::min(n, KeptBytes);
  // With 4096 bytes kept and 100 new ones, the last 3996 old bytes stay in front of the 100. A
  // piece of 4096 or more replaces the tail entirely.
  const long long fromOld = std::min<long long>(m_tail.size(), KeptBytes - fromNew);
  m_tail =
      m_tail.right(static_cast<qsizetype>(fromOld)) + QByteArray(bytes + n - fromNew, static_cast<qsizetype>(fromNew));
}

}  // namespace qelta::tnc
