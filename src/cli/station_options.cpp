/*
 * Takes the station's values from command line arguments, checks each as it is taken, and lays
 * them over the station of the settings file. An option that was not given stays empty in
 * StationOptions, which tells StationWith to keep the file's value.
 */
#include "cli/station_options.h"

#include <array>
#include <string_view>

#include "cli/option_value.h"
#include "network/station_file.h"

namespace qelta::cli {
namespace {

constexpr std::array<std::string_view, 4> Names = {"--callsign", "--latitude", "--longitude", "--norad"};

// Refuses an empty callsign and control characters; bytes from 0x80 up pass. Without the cast, a
// byte such as 0xC3 would be negative where char is signed and count as below 0x20.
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
  std::string_view name;
  std::optional<std::string> value;
  for (const std::string_view candidate : Names) {
    value = TakeValueOrError(args, i, candidate, error);
    if (value) {
      name = candidate;
      break;
    }
  }
  if (!value) return false;
  // The option is one of the station's but has no value: true says that it was recognised, so the
  // caller must look at error too.
  if (!error.empty()) return true;
  const std::string& text = *value;
  if (name == "--callsign") {
    if (BadCallsign(text)) error = "invalid callsign '" + text + "' for '--callsign'";
    options.callsign = text;
  } else if (name == "--latitude") {
    options.latitude = network::ParseLatitude(text);
    if (!options.latitude) error = "invalid latitude '" + text + "' (degrees from -90 to 90, north positive)";
  } else if (name == "--longitude") {
    options.longitude = network::ParseLongitude(text);
    if (!options.longitude) error = "invalid longitude '" + text + "' (degrees from -180 to 180, east positive)";
  } else {
    // What remains is "--norad"; another entry in Names needs a branch of its own before this one.
    options.norad = network::ParseNorad(text);
    if (!options.norad) error = "invalid NORAD catalogue number '" + text + "'";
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

StationSettings ReadStationSettings() {
  StationSettings settings{network::DefaultStationFile(), {}};
  if (!settings.path.empty()) settings.station = network::ReadStationFile(settings.path);
  return settings;
}

}  // namespace qelta::cli
