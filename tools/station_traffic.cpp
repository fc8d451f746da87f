/*
 * Invents the packet traffic around the beacons: the constructor draws a fixed roster of ground
 * stations, and each NextFrame call picks a sender, builds one APRS-style text and wraps it as a
 * UI frame, or returns random binary from another satellite instead. Everything draws from the one
 * m_rng, so adding, removing or reordering a draw changes all the traffic after it for a given
 * seed. The message and telemetry counters also carry over from call to call and are shared by the
 * whole roster.
 */
#include "station_traffic.h"

#include <cmath>
#include <cstdio>

namespace qelta::genlog {
namespace {

constexpr int RosterSize = 24;
constexpr double SatelliteShare = 0.04;    // frames from the other satellite
// Tested only after the other satellite's share has been taken, so about 0.96 * 0.02 = 1.9% of all
// frames.
constexpr double ToSatelliteShare = 0.02;  // stations calling our satellite

const std::vector<std::string> Comments = {
    "club station 2m/70cm",
    "portable on the ridge, 5W",
    "listening for satellite passes",
    "mobile, QRV 145.825",
    "home QTH, yagi on az/el rotor",
    "field day test",
    "digi and igate",
    "school radio club",
    "balloon launch rehearsal",
    "weather station, solar",
    "hiking, back by sunset",
    "",
};
const std::vector<std::string> Statuses = {
    "QRV for the evening passes, 2m up / 70cm down",
    "antenna rebuilt: 3 el yagi, new coax run",
    "testing new TNC firmware, reports welcome",
    "heard the satellite beacon right at AOS",
    "73 de the university lab station",
    "club net tonight 2100 local on the repeater",
};
const std::vector<std::string> Messages = {
    "did you copy the beacon on this pass?", "QSL, thanks for the signal report",
    "next pass at 0412z looks high, 78 deg", "rotator stuck again, manual tracking",
    "see you on the next pass, same freq",   "ack, signal 5 by 7 here, some fading",
};
const std::vector<std::string> Destinations = {"APRS", "APQX01", "APQX17", "BEACON", "CQ", "ID"};
// A plain array rather than a string literal: a terminating NUL would count in std::size and could
// be drawn as a symbol.
constexpr char Symbols[] = {'>', '-', 'O', 'k', '_', '[', 'y'};

}  // namespace

// The XOR keeps this stream apart from that of a SplitMix64 given the bare seed, as PassModel's
// is.
StationTraffic::StationTraffic(std::uint64_t seed) : m_rng(seed ^ 0x5EED0F0757A710A5ULL) {
  // Zero is listed twice, so a quarter of the draws give it.
  constexpr int Ssids[] = {0, 0, 1, 5, 7, 9, 10, 15};
  // A cluster of stations a few hundred km across, somewhere mid-latitude.
  const double centreLat = m_rng.Between(25.0, 50.0), centreLon = m_rng.Between(-120.0, 140.0);
  for (int i = 0; i < RosterSize; ++i) {
    Station s;
    s.call = InventCall();
    s.ssid = Ssids[m_rng.Below(std::size(Ssids))];
    s.latitude = centreLat + m_rng.Between(-2.0, 2.0);
    s.longitude = centreLon + m_rng.Between(-3.0, 3.0);
    s.symbol = Symbols[m_rng.Below(std::size(Symbols))];
    // Power, height and gain must each stay within 0 to 9, because PositionText prints them as
    // single characters.
    s.power = static_cast<int>(1 + m_rng.Below(7));
    s.height = static_cast<int>(1 + m_rng.Below(6));
    s.gain = static_cast<int>(m_rng.Below(8));
    s.altitudeFeet = static_cast<int>(m_rng.Below(3000));
    m_stations.push_back(s);
  }
}

std::string StationTraffic::InventCall() {
  std::string call = "Q";
  call += static_cast<char>('A' + m_rng.Below(26));
  call += static_cast<char>('0' + m_rng.Below(10));
  // Two or three letters after the three leading characters make five or six, and six is the most
  // an AX.25 address holds.
  const std::uint64_t suffix = 2 + m_rng.Below(2);
  for (std::uint64_t i = 0; i < suffix; ++i) call += static_cast<char>('A' + m_rng.Below(26));
  return call;
}

// Returns a reference into choices, so the list must outlive its use; it must not be empty, since
// Below would divide by zero.
const std::string& StationTraffic::Pick(const std::vector<std::string>& choices) {
  return choices[m_rng.Below(choices.size())];
}

framegen::Bytes StationTraffic::NextFrame(double utcSeconds) {
  if (m_rng.Chance(SatelliteShare)) return SatelliteFrame();
  const Station& s = m_stations[m_rng.Below(m_stations.size())];
  std::string text;
  const double kind = m_rng.Uniform();
  // The limits are cumulative: 55% positions, then 15% each of statuses, messages and telemetry. A
  // draw of 0.62 gives a status.
  if (kind < 0.55) {
    text = PositionText(s, utcSeconds);
  } else if (kind < 0.70) {
    text = ">" + Pick(Statuses);
  } else if (kind < 0.85) {
    text = MessageText();
  } else {
    text = TelemetryText();
  }
  // The conditional yields a temporary string, which the const reference keeps alive until the
  // frame is built.
  const std::string& destination = m_rng.Chance(ToSatelliteShare) ? std::string("JQ1YGU") : Pick(Destinations);
  return framegen::UiFrame({destination, 0}, {s.call, s.ssid}, framegen::Bytes(text.begin(), text.end()));
}

std::string StationTraffic::PositionText(const Station& s, double utcSeconds) {
  // Splits the magnitude only; the sign becomes the hemisphere letter. Longitude -71.25 gives 71
  // and 15.0, printed as 07115.00W.
  auto degreesMinutes = [](double deg) {
    const double a = std::fabs(deg);
    const double whole = std::floor(a);
    return std::pair{static_cast<int>(whole), (a - whole) * 60.0};
  };
  const auto [latDeg, latMin] = degreesMinutes(s.latitude);
  const auto [lonDeg, lonMin] = degreesMinutes(s.longitude);
  // Fractions of a second are dropped: 3725.9 becomes 3725 and prints as 010205.
  const int t = static_cast<int>(utcSeconds);
  char buf[160];
  // Power-height-gain and altitude extensions, then free text.
  std::snprintf(buf, sizeof buf, "@%02d%02d%02dz%02d%05.2f%c/%03d%05.2f%c%cPHG%d%d%d0/A=%06d %s", t / 3600, t / 60 % 60,
                t % 60, latDeg, latMin, s.latitude < 0 ? 'S' : 'N', lonDeg, lonMin, s.longitude < 0 ? 'W' : 'E',
                s.symbol, s.power, s.height, s.gain, s.altitudeFeet, Pick(Comments).c_str());
  return buf;
}

std::string StationTraffic::MessageText() {
  char buf[160];
  std::snprintf(buf, sizeof buf, ":%-9s:%s{%d", m_stations[m_rng.Below(m_stations.size())].call.c_str(),
                Pick(Messages).c_str(), m_messageNumber);
  // Runs from 1 to 999 and then returns to 1, as 999 % 999 + 1 = 1.
  m_messageNumber = m_messageNumber % 999 + 1;
  return buf;
}

std::string StationTraffic::TelemetryText() {
  char buf[80];
  std::snprintf(buf, sizeof buf, "T#%03d,%03d,%03d,%03d,%03d,%03d,%d%d%d%d%d%d%d%d", m_telemetrySequence,
                static_cast<int>(m_rng.Below(256)), static_cast<int>(m_rng.Below(256)),
                static_cast<int>(m_rng.Below(256)), static_cast<int>(m_rng.Below(256)),
                static_cast<int>(m_rng.Below(256)), static_cast<int>(m_rng.Below(2)), 0, 1,
                static_cast<int>(m_rng.Below(2)), 0, 0, 0, 1);
  // Wraps from 999 to 0 to stay within three digits.
  m_telemetrySequence = (m_telemetrySequence + 1) % 1000;
  return buf;
}

// Another small satellite's binary housekeeping: arbitrary bytes, so FEND and
// FESC turn up inside and must be escaped.
framegen::Bytes StationTraffic::SatelliteFrame() {
  // 40 to 119 bytes.
  framegen::Bytes info(40 + m_rng.Below(80));
  for (std::uint8_t& b : info) b = static_cast<std::uint8_t>(m_rng.Next());
  return framegen::UiFrame({"QST", 0}, {"QZ0SAT", 0}, info);
}

}  // namespace qelta::genlog
