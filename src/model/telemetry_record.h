#pragma once

#include <array>

#include "model/channel_catalogue.h"

namespace qelta {

// One decoded beacon: every channel in engineering units, flags and counters
// included, indexed by channel number.
struct TelemetryRecord {
  std::array<double, ChannelCount> Value{};
};

}  // namespace qelta
