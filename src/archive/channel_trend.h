#pragma once

// Channels over the whole archive, for charts of trends across passes:
// only the channels charted, decoded from the archived bytes to the same
// values beacon_values holds.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace qelta::archive {

// A reception time that is not known, in a table's column of them.
inline constexpr std::int64_t NoTime = std::numeric_limits<std::int64_t>::min();

// Every archived beacon in archive order, with the channels asked for.
struct TrendTable {
  std::vector<int> channels;
  std::vector<std::int64_t> order;          // beacon id: archive order, from 1
  std::vector<std::int64_t> receivedMs;     // earliest known reception, or NoTime
  std::vector<double> satTime;              // channel 3, seconds
  std::vector<std::int32_t> logId;          // file of the first reception
  std::vector<std::string> logPaths;        // by log id
  std::vector<std::string> logStations;     // by log id: who received it, empty where not known
  std::vector<std::vector<double>> values;  // one per channel asked, by beacon

  std::size_t Size() const { return order.size(); }
};

// Reads the whole archive once, in one snapshot. Channels are 0 to 38.
TrendTable ReadTrends(Archive& archive, std::span<const int> channels);

enum class TrendAxis { ReceptionTime, SatelliteTime, ArchiveOrder };

// The x value of every beacon on that axis (reception time in ms since
// 1970 UTC), NaN where it is not known.
std::vector<double> AxisValues(const TrendTable& table, TrendAxis axis);

}  // namespace qelta::archive
