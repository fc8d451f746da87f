/*
 * Locates, reads and writes the station's key=value file. ReadStationFile trims and splits each
 * line and passes it to SetValue, which uses the parsers of station.h and leaves the error
 * message, with its line number, to the reader. WriteStationFile writes the keys SetValue knows,
 * so the two must change together.
 */
#include "network/station_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/atomic_file.h"
#include "format/fixed_form.h"
#include "model/error.h"

namespace qelta::network {
namespace {

// One step of the fourth decimal is about 11 m of latitude; finer digits are lost when the file is
// written.
constexpr int CoordinateDecimals = 4;

// Dropping a trailing '\r' lets files with CRLF line ends be read. The result points into text, so
// the line must outlive it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Sets one key of station from its text; false when the text is no value
// of that key or the key is unknown.
bool SetValue(Station& station, std::string_view key, std::string_view value) {
  if (key == "callsign") {
    station.callsign = std::string(value);
  } else if (key == "latitude" || key == "longitude") {
    const auto degrees = key == "latitude" ? ParseLatitude(value) : ParseLongitude(value);
    if (!degrees) return false;
    (key == "latitude" ? station.latitude : station.longitude) = *degrees;
  } else if (key == "norad") {
    // WriteStationFile writes "norad=" for a station without a number; refusing the empty value
    // would make such a file unreadable.
    if (value.empty()) return true;
    station.norad = ParseNorad(value);
    return station.norad.has_value();
  } else if (key == "server") {
    // Each server line adds to the list, whereas a repeated callsign, latitude, longitude or
    // forward line replaces the earlier value.
    if (!value.empty()) station.servers.emplace_back(value);
  } else if (key == "forward") {
    if (value != "true" && value != "false") return false;
    station.forward = value == "true";
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string DefaultStationFile() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // A variable that is set but empty counts as unset; otherwise the path would start at the root,
  // "/QELTA/station.conf".
  if (configHome && *configHome) return std::string(configHome) + "/QELTA/station.conf";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/QELTA/station.conf";
  return {};
}

std::string StationFileBeside(const std::string& settingsFile) {
  // "/a/qelta.conf" gives "/a/station.conf"; a bare "qelta.conf" has no parent and gives the
  // relative "station.conf".
  return (std::filesystem::path(settingsFile).parent_path() / "station.conf").string();
}

Station ReadStationFile(const std::string& path) {
  Station station;
  std::ifstream in(path);
  if (!in) {
    // The overload taking an error_code reports through it instead of throwing std::filesystem's
    // own exception, so callers see QeltaError.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return station;
    throw QeltaError("cannot read station settings " + path);
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    const std::size_t equals = text.find('=');
    // Splits at the first '=', so a URL may hold more of them: "server=x?a=1" has the value
    // "x?a=1". Without any '=' the key is the whole line, and the test below refuses it before
    // SetValue is called.
    const std::string_view key = Trimmed(text.substr(0, equals));
    const std::string_view value = equals == std::string_view::npos ? "" : Trimmed(text.substr(equals + 1));
    if (equals == std::string_view::npos || !SetValue(station, key, value)) {
      throw QeltaError(path + ", line " + std::to_string(number) + ": cannot read '" + std::string(text) + "'");
    }
  }
  // getline ends the loop on a read error just as at the end of the file; without this test a
  // half-read station would pass for a complete one.
  if (in.bad()) throw QeltaError("cannot read station settings " + path);
  return station;
}

void WriteStationFile(const std::string& path, const Station& station) {
  std::error_code error;
  const std::filesystem::path target(path);
  // A bare file name has no parent, and there is no folder to create.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  std::ostringstream text;
  text << "# QELTA's station, for forwarding beacons to the network's database\n";
  text << "callsign=" << station.callsign << "\n";
  text << "latitude=" << FixedDecimals(station.latitude, CoordinateDecimals, '.') << "\n";
  text << "longitude=" << FixedDecimals(station.longitude, CoordinateDecimals, '.') << "\n";
  text << "norad=" << (station.norad ? std::to_string(*station.norad) : "") << "\n";
  for (const std::string& server : station.servers) text << "server=" << server << "\n";
  text << "forward=" << (station.forward ? "true" : "false") << "\n";
  AtomicFile file(path);
  file.Write(text.str());
  file.Commit();
}

}  // namespace qelta::network
