#pragma once

// A KISS log can be cut at any FEND: a FEND closes whatever frame came
// before it and opens the next, whatever the bytes before it were, because
// KISS escaping keeps FEND out of every frame's bytes. Cut there, the parts
// of a large log can be decoded side by side and give, in order, exactly
// what one pass over the whole log gives. A beacon at the start of a part
// may be dated by a timestamp frame at the end of the part before: each
// part is told the time of that frame, found by looking back from its cut.

#include <cstdint>
#include <optional>
#include <vector>

#include "ingest/byte_source.h"

namespace qelta {

// Bytes begin up to, not including, end. Every segment but the first begins
// with a FEND, and every segment but the last ends with the FEND that begins
// the next one (both need it: it closes one frame and opens the next).
struct LogSegment {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // The time of a timestamp frame directly before begin (padding between
  // them aside), for the first frame of the segment.
  std::optional<std::int64_t> timeBefore;
};

// Cuts the log into segments of about targetSize bytes, at the first FEND
// at or after each multiple of targetSize; a stretch without FEND stays in
// one segment. Reads each byte at most once.
std::vector<LogSegment> SplitAtFends(const LogFile& log, std::uint64_t targetSize);

// The time of the timestamp frame that the FEND at fendOffset closes, or
// that closes the padding ending there; none when that frame is no
// timestamp.
std::optional<std::int64_t> TimestampBefore(const LogFile& log, std::uint64_t fendOffset);

}  // namespace qelta
