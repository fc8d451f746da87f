#pragma once

// One generated log shared by the core benchmarks, made once: a few MB, as
// many other stations' frames as beacons, so caches see a realistic stream.

#include <cstdint>
#include <span>
#include <vector>

#include "model/telemetry_record.h"

namespace qelta::bench {

inline constexpr std::uint64_t BenchBeacons = 20000;

// The log's bytes, as a file would hold them.
std::span<const std::uint8_t> BenchLog();

// Each beacon's unescaped frame bytes, in log order.
const std::vector<std::vector<std::uint8_t>>& BenchBeaconFrames();

// Each beacon decoded, in log order.
const std::vector<TelemetryRecord>& BenchRecords();

}  // namespace qelta::bench
