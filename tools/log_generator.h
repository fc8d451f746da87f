#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "awkward_frames.h"

namespace qelta::genlog {

struct GenOptions {
  std::uint64_t beacons = 48;  // good beacons, each to become one record
  double othersRatio = 1.0;    // other stations' frames per beacon, on average
  std::uint64_t seed = 1;
  bool awkward = false;  // mix in every awkward case at least once
};

// What a generated log holds, for checking a reader against it.
struct LogTally {
  std::uint64_t beacons = 0;
  std::uint64_t otherStations = 0;
  std::array<std::uint64_t, AwkwardKindCount> awkward{};  // by AwkwardKind
  std::uint64_t cutShort = 0;                             // the last frame, when awkward
  std::uint64_t noiseBytes = 0;                           // before the first FEND
  std::uint64_t bytes = 0;

  std::uint64_t Awkward(AwkwardKind kind) const { return awkward[static_cast<std::size_t>(kind)]; }
};

// Receives the log in chunks of about a megabyte, in order.
using ChunkSink = std::function<void(std::span<const std::uint8_t>)>;

// Writes one log. The same options give the same bytes on every machine.
LogTally GenerateLog(const GenOptions& options, const ChunkSink& sink);

}  // namespace qelta::genlog
