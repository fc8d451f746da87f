#pragma once

// The archive's beacons as this station heard them, for forwarding: read
// again from the archived KISS logs, whose frames the network takes whole
// (the archive keeps the telemetry only).

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace qelta::cli {

struct HeardBeacon {
  std::vector<std::uint8_t> frame;  // after the KISS command byte
  std::int64_t receivedMs = 0;
};

struct HeardBeacons {
  std::vector<HeardBeacon> beacons;
  std::uint64_t withoutTime = 0;        // in logs without reception times
  std::uint64_t fromNetwork = 0;        // receptions of network exports, never sent back
  std::vector<std::string> unreadable;  // "path: reason" of logs that could not be read
};

HeardBeacons ReadHeardBeacons(archive::Archive& archive);

}  // namespace qelta::cli
