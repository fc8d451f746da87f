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

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

FileByteSource::FileByteSource(std::string path) : m_path(std::move(path)) {
  m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) throw QeltaError("cannot open log '" + m_path + "': " + Reason(errno));
  struct stat info {};
  if (::fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(m_fd);
    throw QeltaError("cannot read log '" + m_path + "': it is a directory");
  }
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

FileByteSource::~FileByteSource() {
  if (m_fd >= 0) ::close(m_fd);
}

std::size_t FileByteSource::Read(std::span<std::uint8_t> dst) {
  for (;;) {
    const ssize_t n = ::read(m_fd, dst.data(), dst.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw QeltaError("cannot read log '" + m_path + "': " + Reason(errno));
  }
}

std::size_t MemoryByteSource::Read(std::span<std::uint8_t> dst) {
  const std::size_t n = std::min(dst.size(), m_bytes.size());
  std::copy_n(m_bytes.begin(), n, dst.begin());
  m_bytes = m_bytes.subspan(n);
  return n;
}

}  // namespace qelta
