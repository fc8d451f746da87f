#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "model/channel_catalogue.h"
#include "model/telemetry_record.h"

namespace qelta {

// One channel over all records of a load. Record numbers count from 1; where
// the extreme occurs more than once, the first record holding it is named.
struct ChannelStatistics {
  double minimum = 0;
  double maximum = 0;
  double mean = 0;
  std::size_t minimumRecord = 0;
  std::size_t maximumRecord = 0;
};

// Every channel's statistics; empty (records 0) when there are no records.
struct LoadStatistics {
  std::size_t records = 0;
  std::array<ChannelStatistics, ChannelCount> channels{};
};

LoadStatistics ComputeStatistics(std::span<const TelemetryRecord> records);

}  // namespace qelta
