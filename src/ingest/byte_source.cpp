/*
 * Supplies log bytes from a descriptor, a range of a file, or memory. LogFile notes size and
 * modification time at opening, and RewrittenSinceOpened compares them with the file's present
 * state. Read advances the descriptor's one shared position, while ReadAt leaves it alone, so each
 * FileRangeSource keeps its own offset and several can share a LogFile.
 */
#include "ingest/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/error.h"

namespace qelta {
namespace {

std::string CannotRead(const std::string& path, int error) {
  return "cannot read log '" + path + "': " + std::strerror(error);
}

std::int64_t ModifiedNs(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

}  // namespace

LogFile::LogFile(std::string path) : m_path(std::move(path)) {
  m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) throw QeltaError("cannot open log '" + m_path + "': " + std::strerror(errno));
  struct stat info {};
  if (::fstat(m_fd, &info) == 0) {
    // The destructor does not run when a constructor throws, so the descriptor must be closed
    // here.
    if (S_ISDIR(info.st_mode)) {
      ::close(m_fd);
      throw QeltaError("cannot read log '" + m_path + "': it is a directory");
    }
    m_regular = S_ISREG(info.st_mode);
    m_size = m_regular ? static_cast<std::uint64_t>(info.st_size) : 0;
    m_mtimeNs = ModifiedNs(info);
  }
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

LogFile::~LogFile() { ::close(m_fd); }

bool LogFile::RewrittenSinceOpened() const {
  struct stat info {};
  if (!m_regular || ::fstat(m_fd, &info) != 0) return false;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // From 100 bytes, 90 counts as rewritten and 150 does not; at 100 still, a changed modification
  // time decides.
  return size < m_size || (size == m_size && ModifiedNs(info) != m_mtimeNs);
}

std::size_t LogFile::Read(std::span<std::uint8_t> dst) const {
  for (;;) {
    const ssize_t n = ::read(m_fd, dst.data(), dst.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    // A signal that interrupts the call before any byte arrives only causes another try.
    if (errno != EINTR) throw QeltaError(CannotRead(m_path, errno));
  }
}

std::size_t LogFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) const {
  for (;;) {
    const ssize_t n = ::pread(m_fd, dst.data(), dst.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw QeltaError(CannotRead(m_path, errno));
  }
}

std::size_t FileRangeSource::Read(std::span<std::uint8_t> dst) {
  // With 10 to 14 and room for 8, this asks for 4 bytes, then 0, which ends the range.
  const std::uint64_t left = m_end > m_next ? m_end - m_next : 0;
  const std::size_t n =
      m_file.ReadAt(m_next, dst.first(static_cast<std::size_t>(std::min<std::uint64_t>(left, dst.size()))));
  // Advances by what came, as a read may fall short.
  m_next += n;
  return n;
}

std::size_t MemoryByteSource::Read(std::span<std::uint8_t> dst) {
  const std::size_t n = std::min(dst.size(), m_bytes.size());
  std::copy_n(m_bytes.begin(), n, dst.begin());
  // Drops the copied bytes from the view, so an emptied one returns 0.
  m_bytes = m_bytes.subspan(n);
  return n;
}

}  // namespace qelta
