/*
 * Turns a path into the identity a file is archived under, lays telemetry bytes out as a frame for
 * decoding, and tests reception times against a span.
 */
#include "archive/archive_types.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "model/error.h"

namespace qelta::archive {

std::string ArchivedPath(const std::string& path) {
  std::error_code error;
  auto absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
  // Where links cannot be resolved, as in a loop of them, the path is still made absolute.
  if (error) absolute = std::filesystem::absolute(path);
  return absolute.string();
}

SourceFile DescribeFile(const std::string& path, SourceKind kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw QeltaError("'" + path + "': cannot open (" + std::strerror(errno) + ")");
  }
  // stat succeeds on a folder too, so it needs its own refusal.
  if (S_ISDIR(info.st_mode)) throw QeltaError("'" + path + "': is a folder, not a file");
  // Seconds are widened before multiplying: 2 s and 5 ns give 2000000005.
  return {ArchivedPath(path), static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, kind};
}

std::array<std::uint8_t, BeaconLength> TelemetryFrame(std::span<const std::uint8_t> telemetry) {
  std::array<std::uint8_t, BeaconLength> frame{};
  // Shorter telemetry leaves zeros behind it; longer is cut.
  std::copy_n(telemetry.begin(), std::min(telemetry.size(), TelemetrySize), frame.begin() + TelemetryOffset);
  return frame;
}

bool TimeCut::Takes(const std::optional<std::int64_t>& ms) const {
  // With both ends open, even an unknown time is taken.
  if (!Cuts()) return true;
  return ms && (!fromMs || *ms >= *fromMs) && (!toMs || *ms < *toMs);
}

}  // namespace qelta::archive
