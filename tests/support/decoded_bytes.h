#pragma once

// What one pass of the loader makes of a log's bytes, and frames joined
// into such bytes: the yardstick for tests of the live paths.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frame_builder.h"
#include "ingest/byte_source.h"
#include "ingest/log_loader.h"

namespace qelta::testing {

struct Decoded {
  LoadReport report;
  std::vector<TelemetryRecord> records;
};

inline Decoded Decode(std::span<const std::uint8_t> bytes) {
  Decoded decoded;
  MemoryByteSource source(bytes);
  LoadHooks hooks;
  hooks.onBeacon = [&](const TelemetryRecord& r) { decoded.records.push_back(r); };
  decoded.report = LoadLog(source, hooks);
  return decoded;
}

// frames[from] to frames[to - 1], one after the other.
inline framegen::Bytes Joined(const std::vector<framegen::Bytes>& frames, std::size_t from, std::size_t to) {
  framegen::Bytes out;
  for (std::size_t i = from; i < to; ++i) framegen::Append(out, frames[i]);
  return out;
}

}  // namespace qelta::testing
