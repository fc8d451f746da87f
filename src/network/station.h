#pragma once

// The receiving station as the network's database knows it: who heard a
// frame, where, and which satellite it is filed under.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelta::network {

// The network database's telemetry endpoint, named "satnogs" for short.
inline constexpr std::string_view SatnogsTelemetryUrl = "https://db.satnogs.org/api/telemetry/";

struct Station {
  std::string callsign;
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
  // The satellite's NORAD catalogue number: QELTA cannot know it, so there
  // is no default.
  std::optional<std::int64_t> norad;
  std::vector<std::string> servers;  // telemetry URLs
  bool forward = false;              // the window forwards live passes
};

// A server as given by the user: "satnogs" stands for the network's
// database, anything else is the URL itself.
std::string ServerUrl(std::string_view given);
// Whether url names a server to post to: http:// or https:// (in any case)
// and a host.
bool IsServerUrl(std::string_view url);

// Why this station cannot forward (no callsign, no NORAD number, a
// coordinate out of range), with how to set what is missing; empty when it
// can. settingsFile is named in the message.
std::string ForwardingProblem(const Station& station, const std::string& settingsFile);

// The texts of the command-line options and the settings file, checked:
// nothing when the text is not such a value.
std::optional<double> ParseLatitude(std::string_view text);
std::optional<double> ParseLongitude(std::string_view text);
std::optional<std::int64_t> ParseNorad(std::string_view text);

}  // namespace qelta::network
