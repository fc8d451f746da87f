#pragma once

// Everything else a station hears on a busy packet frequency: APRS-style
// position reports, status texts, messages and telemetry from a roster of
// ground stations, and now and then the binary beacon of another satellite.
// Call signs are invented: the Q prefix is allocated to no country, so none
// can belong to a real operator.

#include <cstdint>
#include <string>
#include <vector>

#include "frame_builder.h"
#include "splitmix64.h"

namespace qelta::genlog {

class StationTraffic {
 public:
  explicit StationTraffic(std::uint64_t seed);

  // One frame of another station, heard at utcSeconds after midnight.
  framegen::Bytes NextFrame(double utcSeconds);

 private:
  struct Station {
    std::string call;
    int ssid;
    double latitude;          // degrees, north positive
    double longitude;         // degrees, east positive
    char symbol;              // APRS symbol: car, house, balloon, ...
    int power, height, gain;  // APRS PHG digits
    int altitudeFeet;
  };

  std::string InventCall();
  std::string PositionText(const Station& s, double utcSeconds);
  std::string MessageText();
  std::string TelemetryText();
  framegen::Bytes SatelliteFrame();
  const std::string& Pick(const std::vector<std::string>& choices);

  SplitMix64 m_rng;
  std::vector<Station> m_stations;
  int m_messageNumber = 1;
  int m_telemetrySequence = 0;
};

}  // namespace qelta::genlog
