/*
 * Polls a file's size and finds a CSV by its extension.
 */
#include "growing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace qelta::bench {

std::uintmax_t SizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

bool WaitForSize(const std::string& path, std::uintmax_t size, double limitSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(limitSeconds);
  // A missing file counts as size 0, so the wait may begin before the file is created.
  while (SizeOf(path) < size) {
    if (Clock::now() > end) return false;
    ::usleep(50);
  }
  return true;
}

std::string CsvIn(const std::string& folder) {
  std::error_code error;
  // Directory order is unspecified, so with several .csv files any of them may be returned.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".csv") return entry.path().string();
  }
  return "";
}

}  // namespace qelta::bench
