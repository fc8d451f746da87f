/*
 * Checks and normalises what is given about a station. The parsers turn text into numbers and
 * return nothing for text they do not accept in full. ForwardingProblem looks at a filled Station
 * and tests the ranges itself, without relying on the parsers. ServerUrl only rewrites its text;
 * whether the result can be posted to is for IsServerUrl to say.
 */
#include "network/station.h"

#include <cctype>

#include <cmath>
#include <cstdlib>
#include <string>

namespace qelta::network {
namespace {

// A plain decimal number ("35.68", "-0.13"): no exponent, no hex, no
// blanks, no "inf".
std::optional<double> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 40) return std::nullopt;
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone sign or point; "5." and ".5" pass.
  if (!digits) return std::nullopt;
  // strtod needs a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

std::string ServerUrl(std::string_view given) {
  if (given == "satnogs") return std::string(SatnogsTelemetryUrl);
  // The scheme in lower case, so that one server is one outbox's server.
  std::string url(given);
  const std::size_t scheme = url.find("://");
  if (scheme != std::string::npos) {
    for (std::size_t i = 0; i < scheme; ++i)
      url[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  }
  return url;
}

bool IsServerUrl(std::string_view url) {
  for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() < scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      same = same && std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
    }
    if (!same) continue;
    const std::size_t host = scheme.size();
    return host < url.size() && url[host] != '/' && url[host] != '?' && url[host] != '#' && url[host] != ':';
  }
  return false;
}

std::optional<double> ParseLatitude(std::string_view text) {
  const auto value = ParseDecimal(text);
  if (!value || std::fabs(*value) > 90) return std::nullopt;
  return value;
}

std::optional<double> ParseLongitude(std::string_view text) {
  const auto value = ParseDecimal(text);
  if (!value || std::fabs(*value) > 180) return std::nullopt;
  return value;
}

// Nine digits at most, so the sum cannot overflow. Signs, blanks and zero are refused; leading
// zeros are dropped, "00123" giving 123.
std::optional<std::int64_t> ParseNorad(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number == 0) return std::nullopt;
  return number;
}

// Names the first problem only, in the order tested. The server list is not looked at.
std::string ForwardingProblem(const Station& station, const std::string& settingsFile) {
  const std::string how = " (give it with --";
  const std::string where = ", in the window's Station... dialog, or in " + settingsFile + ")";
  if (!station.norad) {
    return "no NORAD catalogue number of the satellite to forward under: QELTA cannot know it" + how + "norad ID" +
           where;
  }
  if (station.callsign.empty()) return "no station callsign to forward as" + how + "callsign CALL" + where;
  if (std::fabs(station.latitude) > 90) return "latitude out of range (-90 to 90)" + how + "latitude DEG" + where;
  if (std::fabs(station.longitude) > 180) {
    return "longitude out of range (-180 to 180)" + how + "longitude DEG" + where;
  }
  return {};
}

}  // namespace qelta::network
