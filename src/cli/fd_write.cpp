/*
 * Loops over write(), since one call may take only part of the text.
 */
#include "cli/fd_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace qelta::cli {

bool WriteTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin; earlier parts stay written.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace qelta::cli
