#pragma once

// The station's values given on a command line (--callsign, --latitude,
// --longitude, --norad), over those of the station settings file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/station.h"

namespace qelta::cli {

struct StationOptions {
  std::optional<std::string> callsign;
  std::optional<double> latitude, longitude;
  std::optional<std::int64_t> norad;
};

// Takes one of the station's options at args[i] ("--name VALUE" or
// "--name=VALUE"), moving i past a separate value; false when args[i] is
// none of them. error tells what was wrong with the value.
bool TakeStationOption(const std::vector<std::string>& args, std::size_t& i, StationOptions& options,
                       std::string& error);

// The station of the settings file with the options given over it.
network::Station StationWith(network::Station station, const StationOptions& options);

// The station settings file the commands read, and what it holds.
struct StationSettings {
  std::string path;          // empty when neither XDG_CONFIG_HOME nor HOME is set
  network::Station station;  // empty without a file
  // The file as messages name it.
  std::string Name() const { return path.empty() ? "the station file" : path; }
};

// Reads the default station file; throws QeltaError naming the file when it
// cannot be read.
StationSettings ReadStationSettings();

}  // namespace qelta::cli
