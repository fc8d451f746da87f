#pragma once

// The words qelta-archive reports what an add, import or fetch brought in.

#include <array>
#include <cstdint>
#include <string>

#include "archive/archive_types.h"
#include "ingest/beacon_check.h"

namespace qelta::cli {

std::string Count(std::uint64_t n);

// "B beacons found, N new, K already archived"
std::string BeaconsFoundText(const archive::AddReport& report);

using VerdictCounts = std::array<std::uint64_t, FrameVerdictCount>;

std::uint64_t NotBeacons(const VerdictCounts& byVerdict);

// "(2 another station, 1 too short)": the frames not taken by reason, in
// the beacon check's order; empty when there are none.
std::string ReasonsText(const VerdictCounts& byVerdict);

}  // namespace qelta::cli
