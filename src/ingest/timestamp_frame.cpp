/*
 * Recognises, reads and writes frames that carry a time; TimestampOf indexes up to the ninth byte
 * unchecked, so IsTimestampFrame must have accepted the frame first.
 */
#include "ingest/timestamp_frame.h"

namespace qelta {

bool IsTimestampFrame(std::span<const std::uint8_t> frame, FrameFault fault) {
  return fault == FrameFault::None && frame.size() == TimestampFrameLength && frame[0] == KissTimestampCommand;
}

std::optional<std::int64_t> TimestampOf(std::span<const std::uint8_t> frame) {
  std::uint64_t ms = 0;
  for (std::size_t i = 1; i < TimestampFrameLength; ++i) ms = ms << 8 | frame[i];
  // Compared unsigned, so a value with its top bit set is refused rather than cast to a negative
  // time.
  if (ms > static_cast<std::uint64_t>(LatestTimestampMs)) return std::nullopt;
  return static_cast<std::int64_t>(ms);
}

void AppendTimestampFrame(std::vector<std::uint8_t>& out, std::int64_t ms) {
  out.push_back(Fend);
  out.push_back(KissTimestampCommand);
  const auto value = static_cast<std::uint64_t>(ms);
  for (int shift = 56; shift >= 0; shift -= 8) {
    const auto byte = static_cast<std::uint8_t>(value >> shift);
    // A time byte equal to FEND, left raw, would close the frame early.
    if (byte == Fend || byte == Fesc) {
      out.push_back(Fesc);
      out.push_back(byte == Fend ? Tfend : Tfesc);
    } else {
      out.push_back(byte);
    }
  }
  out.push_back(Fend);
}

}  // namespace qelta
