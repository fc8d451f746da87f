#pragma once

// A KISS log can be cut at any FEND: a FEND closes whatever frame came
// before it and opens the next, whatever the bytes before it were, because
// KISS escaping keeps FEND out of every frame's bytes. Cut there, the parts
// of a large log can be decoded side by side and give, in order, exactly
// what one pass over the whole log gives.

#include <cstdint>
#include <vector>

#include "ingest/byte_source.h"

namespace qelta {

// Bytes begin up to, not including, end. Every segment but the first begins
// with a FEND, and every segment but the last ends with the FEND that begins
// the next one (both need it: it closes one frame and opens the next).
struct LogSegment {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// Cuts the log into segments of about targetSize bytes, at the first FEND
// at or after each multiple of targetSize; a stretch without FEND stays in
// one segment. Reads each byte at most once.
std::vector<LogSegment> SplitAtFends(const LogFile& log, std::uint64_t targetSize);

}  // namespace qelta
