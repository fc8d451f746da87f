#include "ingest/log_segments.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string.h>

#include "ingest/kiss_framer.h"
#include "ingest/timestamp_frame.h"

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

// A timestamp frame's bytes between its FENDs: 9 bytes, 17 at most escaped.
constexpr std::uint64_t MaxTimestampWire = 2 * TimestampFrameLength - 1;

}  // namespace

std::optional<std::int64_t> TimestampBefore(const LogFile& log, std::uint64_t fendOffset) {
  // Back over padding to the FEND that closes a frame with bytes.
  std::array<std::uint8_t, 256> block;
  std::uint64_t close = fendOffset;
  for (;;) {
    if (close == 0) return std::nullopt;
    const std::uint64_t from = close >= block.size() ? close - block.size() : 0;
    const auto want = static_cast<std::size_t>(close - from);
    if (log.ReadAt(from, std::span(block).first(want)) != want) return std::nullopt;
    std::size_t i = want;
    while (i > 0 && block[i - 1] == Fend) --i;
    close = from + i;
    if (i > 0) break;
  }
  // The frame's bytes and the FEND that opened it.
  const std::uint64_t from = close > MaxTimestampWire + 1 ? close - MaxTimestampWire - 1 : 0;
  const auto want = static_cast<std::size_t>(close - from);
  if (log.ReadAt(from, std::span(block).first(want)) != want) return std::nullopt;
  const auto* open = static_cast<const std::uint8_t*>(::memrchr(block.data(), Fend, want));
  if (!open) return std::nullopt;
  KissFramer framer;
  framer.Push(std::span(open, block.data() + want));
  const std::uint8_t closing = Fend;
  framer.Next();  // no FEND after the bytes yet
  framer.Push(std::span(&closing, 1));
  if (!framer.Next() || !IsTimestampFrame(framer.Data(), framer.Fault())) return std::nullopt;
  return TimestampOf(framer.Data());
}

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
    segments.push_back({starts[i], end, i == 0 ? std::nullopt : TimestampBefore(log, starts[i])});
  }
  return segments;
}

}  // namespace qelta
