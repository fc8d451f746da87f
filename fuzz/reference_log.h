#pragma once

// A second reading of a log, written for clarity rather than speed: one byte
// at a time, whole input in memory, no shared code with the reader in the
// core. The fuzz target holds the core's results against it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qelta::fuzz {

using Bytes = std::vector<std::uint8_t>;

struct ReferenceLog {
  // The unescaped bytes of every frame that is a beacon, in log order.
  std::vector<Bytes> beacons;
  // Each beacon's reception time: that of a timestamp frame directly
  // before it (empty frames between aside).
  std::vector<std::optional<std::int64_t>> received;
  // Frames with at least one byte between their FENDs, cut short included,
  // timestamp frames not.
  std::uint64_t frames = 0;
  // Frames of exactly 9 bytes with KISS command 9: timestamps.
  std::uint64_t timestamps = 0;
  // Every frame a FEND opened, empty ones included.
  std::uint64_t opened = 0;
  bool endsCutShort = false;
};

ReferenceLog ReadReferenceLog(std::span<const std::uint8_t> log);

}  // namespace qelta::fuzz
