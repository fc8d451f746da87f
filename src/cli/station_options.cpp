#include "cli/station_options.h"

#include <array>
#include <string_view>

namespace qelta::cli {
namespace {

constexpr std::array<std::string_view, 4> Names = {"--callsign", "--latitude", "--longitude", "--norad"};

bool BadCallsign(const std::string& call) {
  if (call.empty()) return true;
  for (const char c : call) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

bool TakeStationOption(const std::vector<std::string>& args, std::size_t& i, StationOptions& options,
                       std::string& error) {
  const std::string& arg = args[i];
  std::string_view name;
  std::string value;
  for (const std::string_view candidate : Names) {
    if (arg == candidate) {
      name = candidate;
      if (i + 1 == args.size()) {
        error = "option '" + arg + "' needs a value";
        return true;
      }
      value = args[++i];
    } else if (arg.size() > candidate.size() && arg.compare(0, candidate.size(), candidate) == 0 &&
               arg[candidate.size()] == '=') {
      name = candidate;
      value = arg.substr(candidate.size() + 1);
    }
    if (!name.empty()) break;
  }
  if (name.empty()) return false;
  if (name == "--callsign") {
    if (BadCallsign(value)) error = "invalid callsign '" + value + "' for '--callsign'";
    options.callsign = value;
  } else if (name == "--latitude") {
    options.latitude = network::ParseLatitude(value);
    if (!options.latitude) error = "invalid latitude '" + value + "' (degrees from -90 to 90, north positive)";
  } else if (name == "--longitude") {
    options.longitude = network::ParseLongitude(value);
    if (!options.longitude) error = "invalid longitude '" + value + "' (degrees from -180 to 180, east positive)";
  } else {
    options.norad = network::ParseNorad(value);
    if (!options.norad) error = "invalid NORAD catalogue number '" + value + "'";
  }
  return true;
}

network::Station StationWith(network::Station station, const StationOptions& options) {
  if (options.callsign) station.callsign = *options.callsign;
  if (options.latitude) station.latitude = *options.latitude;
  if (options.longitude) station.longitude = *options.longitude;
  if (options.norad) station.norad = options.norad;
  return station;
}

}  // namespace qelta::cli
