#pragma once

// The frames a radio channel carried, taken back out of a KISS log: what a
// modulator needs to play a recorded pass over the air again.

#include <cstdint>
#include <span>
#include <vector>

namespace qelta::afsk {

struct LogFrames {
  // AX.25 frames without FCS, in log order: the data frames of KISS port 0
  // with their command byte removed.
  std::vector<std::vector<std::uint8_t>> frames;
  // Complete frames of other ports or commands (timestamps among them),
  // frames with a damaged escape or too long, and a frame cut off by the end
  // of the log. Empty frames (FENDs in a row) are padding and not counted.
  std::uint64_t skipped = 0;
};

LogFrames KissDataFrames(std::span<const std::uint8_t> log);

}  // namespace qelta::afsk
