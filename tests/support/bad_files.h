#pragma once

// Bad input shared by the bad-input tables of the batch command and the
// window.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <random>
#include <string>
#include <utility>

namespace qelta::testing {

inline constexpr off_t TwoHundredMegabytes = 200 << 20;

// A file of `size` bytes that starts with head and is a hole after it, so a
// huge log costs neither disk nor time to make. False when it cannot be made.
inline bool MakeSparse(const std::string& path, const std::string& head, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool made =
      ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) && ::ftruncate(fd, size) == 0;
  ::close(fd);
  return made;
}

// 64 KiB of noise, the same on every run.
inline std::string RandomBytes() {
  std::mt19937 random(20240613);
  std::string bytes(64 << 10, '\0');
  for (auto& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

// An expected message with "{log}" and "{csv}" replaced by the paths.
inline std::string ExpandPaths(std::string text, const std::string& log, const std::string& csv) {
  for (const auto& [key, value] : {std::pair{std::string("{log}"), log}, std::pair{std::string("{csv}"), csv}}) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

}  // namespace qelta::testing
