#pragma once

// The beacons of a live pass on their way to the mission archive, a batch
// at a time, from the pass on the window's thread to the archive's.

#include <cstdint>
#include <optional>
#include <vector>

#include "archive/archive.h"

namespace qelta::archive {

// A beacon as the pass received it, kept until its batch is written.
struct LiveReception {
  std::vector<std::uint8_t> frame;  // frame positions 1.. (KISS command byte first)
  double satTime = 0;
  std::uint64_t offset = 0;  // of its opening FEND in the log
  std::optional<std::int64_t> receivedMs;
};

struct LiveBatch {
  // The followed log started over before these: they begin a new log.
  bool startsOver = false;
  std::vector<LiveReception> receptions;
  // The log as it was once the last of them was read (the whole file,
  // after the pass, for the batch that ends it).
  SourceFile log;
};

}  // namespace qelta::archive
