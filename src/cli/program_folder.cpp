/*
 * Cuts the file name off the path behind /proc/self/exe: "/opt/q/prog" gives "/opt/q/".
 */
#include "cli/program_folder.h"

#include <unistd.h>

namespace qelta::cli {

std::string ProgramFolder() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  // readlink adds no terminating NUL, so the length comes from n.
  const std::string path(exe, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace qelta::cli
