#include "export/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "export/unfinished_files.h"
#include "export/writer_lock.h"
#include "model/error.h"

namespace qelta {
namespace {

std::string Reason(int error) { return std::strerror(error); }

std::string CannotWrite(const std::string& path, int error) { return "cannot write '" + path + "': " + Reason(error); }

void WriteAll(int fd, std::string_view bytes, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw QeltaError(CannotWrite(name, n < 0 ? errno : ENOSPC));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A name beside the target that no other writer uses at the same time.
std::string TempName(const std::string& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  return target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(attempt);
}

std::string HeldLive(const std::string& path) {
  return "cannot replace '" + path + "': another QELTA is writing it (a live recording or a followed log)";
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target)) {
  struct stat info {};
  const bool exists = ::stat(m_target.c_str(), &info) == 0;
  // A folder can never be replaced: said before a whole file is written.
  if (exists && S_ISDIR(info.st_mode)) throw QeltaError(CannotWrite(m_target, EISDIR));
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a pipe (/dev/null, a FIFO) cannot be replaced; write into it.
    m_fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_fd < 0) throw QeltaError(CannotWrite(m_target, errno));
    return;
  }
  // Through a symbolic link, replace the file it points to, not the link.
  m_replacePath = m_target;
  if (exists && S_ISREG(info.st_mode)) {
    if (char* real = ::realpath(m_target.c_str(), nullptr)) {
      m_replacePath = real;
      std::free(real);
    }
  }
  if (exists && S_ISREG(info.st_mode) && !LockTarget()) throw QeltaError(HeldLive(m_target));
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    m_tempPath = TempName(m_replacePath, attempt);
    // Noted before it exists, so that no moment is left uncovered.
    m_unfinished = NoteUnfinished(m_tempPath);
    // 0666 less the umask: the file gets the permissions a plain create gives.
    m_fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
      if (exists && S_ISREG(info.st_mode)) ::fchmod(m_fd, info.st_mode & 07777);  // keep the old file's mode
      return;
    }
    const int error = errno;
    Finished(std::exchange(m_unfinished, -1));
    errno = error;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  m_tempPath.clear();
  Unlock();
  throw QeltaError(CannotWrite(m_target, error));
}

AtomicFile::~AtomicFile() { Discard(); }

// Locks the file about to be replaced against a live writer of it, whose
// lines would go on into a file no longer there; false when one holds it.
// A target that cannot be opened has no live writer to mind.
bool AtomicFile::LockTarget() {
  if (m_lockFd >= 0) return true;
  m_lockFd = ::open(m_replacePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (m_lockFd < 0) return true;
  if (LockAgainstWriters(m_lockFd)) return true;
  Unlock();
  return false;
}

void AtomicFile::Unlock() noexcept {
  if (m_lockFd >= 0) ::close(m_lockFd);
  m_lockFd = -1;
}

void AtomicFile::Write(std::string_view bytes) {
  if (m_fd < 0) throw QeltaError(CannotWrite(m_target, EBADF));
  WriteAll(m_fd, bytes, m_target);
}

void AtomicFile::Commit() {
  if (m_fd < 0) throw QeltaError(CannotWrite(m_target, EBADF));
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    Discard();
    throw QeltaError(CannotWrite(m_target, error));
  }
  if (m_tempPath.empty()) return;  // written in place
  // A live writer may have made the target since the start.
  if (!LockTarget()) {
    Discard();
    throw QeltaError(HeldLive(m_target));
  }
  if (::rename(m_tempPath.c_str(), m_replacePath.c_str()) != 0) {
    const int error = errno;
    Discard();
    throw QeltaError(CannotWrite(m_target, error));
  }
  m_tempPath.clear();
  Finished(std::exchange(m_unfinished, -1));
  Unlock();
}

void AtomicFile::Discard() noexcept {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
  Finished(std::exchange(m_unfinished, -1));
  Unlock();
}

void DescriptorSink::Write(std::string_view bytes) { WriteAll(m_fd, bytes, m_name); }

}  // namespace qelta
