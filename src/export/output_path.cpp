/*
 * Builds an output path from a log's path and tells whether two paths lead to one file, by device
 * and inode number.
 */
#include "export/output_path.h"

#include <sys/stat.h>

namespace qelta {

std::string DeriveOutputPath(std::string_view logPath, std::string_view extension) {
  const auto lastSeparator = logPath.find_last_of("\\/");
  const std::size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  // The search starts after the folder: "a.b/log.1.kss" with ".csv" gives "a.b/log.csv".
  const auto dot = logPath.find('.', nameStart);
  std::string out(logPath.substr(0, dot));  // npos keeps the whole path
  out += extension;
  return out;
}

bool IsSameFile(const std::string& logPath, const std::string& outputPath) {
  if (logPath == outputPath) return true;
  struct stat logInfo {
  }, outInfo{};
  // A path that cannot be examined, such as an output not yet created, counts as different.
  if (::stat(logPath.c_str(), &logInfo) != 0 || ::stat(outputPath.c_str(), &outInfo) != 0) return false;
  return logInfo.st_dev == outInfo.st_dev && logInfo.st_ino == outInfo.st_ino;
}

}  // namespace qelta
