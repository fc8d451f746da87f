#pragma once

// Timestamp frames date the frame that follows them in a log:
//
//   FEND 0x09 <8 bytes: unsigned milliseconds since 1970-01-01 UTC,
//              most significant first, KISS-escaped> FEND
//
// KISS port 0 with command 9, which no TNC sends for data. Other decoders
// write and read the same convention. Only a frame of exactly these nine
// bytes is one; a command-9 frame of another length is no timestamp.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ingest/kiss_framer.h"

namespace qelta {

inline constexpr std::uint8_t KissTimestampCommand = 0x09;
inline constexpr std::size_t TimestampFrameLength = 9;  // command byte and 8 bytes of time
// The latest time a timestamp frame may carry, 9999-12-31T23:59:59.999Z:
// every time taken has a four-digit year wherever it is written.
inline constexpr std::int64_t LatestTimestampMs = 253'402'300'799'999;

// Whether a complete frame is a timestamp frame.
bool IsTimestampFrame(std::span<const std::uint8_t> frame, FrameFault fault);

// The time a timestamp frame carries; none when it lies past
// LatestTimestampMs. Such a frame is a timestamp frame all the same: it
// dates nothing, the frame after it included.
std::optional<std::int64_t> TimestampOf(std::span<const std::uint8_t> frame);

// Appends FEND, the timestamp frame for ms, escaped, and FEND.
void AppendTimestampFrame(std::vector<std::uint8_t>& out, std::int64_t ms);

}  // namespace qelta
