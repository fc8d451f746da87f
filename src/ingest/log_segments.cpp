#include "ingest/log_segments.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ingest/kiss_reader.h"

namespace qelta {
namespace {

// The offset of the first FEND in [from, limit), or limit when there is none.
std::uint64_t FindFend(const LogFile& log, std::uint64_t from, std::uint64_t limit) {
  std::array<std::uint8_t, 1 << 16> block;
  while (from < limit) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), limit - from));
    const std::size_t n = log.ReadAt(from, std::span(block).first(want));
    if (n == 0) return limit;
    if (const void* fend = std::memchr(block.data(), Fend, n)) {
      return from + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(fend) - block.data());
    }
    from += n;
  }
  return limit;
}

}  // namespace

std::vector<LogSegment> SplitAtFends(const LogFile& log, std::uint64_t targetSize) {
  const std::uint64_t size = log.Size();
  std::vector<std::uint64_t> starts{0};
  for (std::uint64_t at = targetSize; at < size; at += targetSize) {
    // Look no further than the next cut: each byte is read at most once.
    const std::uint64_t limit = std::min(size, at + targetSize);
    const std::uint64_t fend = FindFend(log, at, limit);
    if (fend < limit) starts.push_back(fend);
  }
  std::vector<LogSegment> segments;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::uint64_t end = i + 1 < starts.size() ? starts[i + 1] + 1 : size;
    segments.push_back({starts[i], end});
  }
  return segments;
}

}  // namespace qelta
