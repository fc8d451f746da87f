#pragma once

// A frame as the network's database takes it: the Simple Downlink Share
// Convention (SiDS), one HTTP POST per frame with an
// application/x-www-form-urlencoded body of these fields:
//
//   noradID    the satellite's NORAD catalogue number
//   source     the receiving station's callsign
//   timestamp  reception time, UTC, YYYY-MM-DDTHH:MM:SS.mmmZ
//   frame      the AX.25 frame as the log holds it after the KISS command
//              byte (no KISS framing, no escapes), upper-case hex
//   locator    "longLat": the two fields below give the place
//   longitude  degrees with four decimals and a hemisphere, 139.7600E
//   latitude   degrees with four decimals and a hemisphere, 33.8700S
//   version    the sending program's version

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "network/station.h"

namespace qelta::network {

inline constexpr std::string_view SidsContentType = "application/x-www-form-urlencoded";

// QELTA's version, as the version field carries it.
std::string_view QeltaVersion();

// The body for one frame. frame holds the bytes after the KISS command
// byte; station must have its NORAD number (see ForwardingProblem).
std::string SidsBody(std::span<const std::uint8_t> frame, std::int64_t receivedMs, const Station& station);

// The bodies of one station's frames: its fields are written once, each
// frame's time and bytes in their places (the text SidsBody gives).
class SidsBodies {
 public:
  explicit SidsBodies(const Station& station);
  std::string Body(std::span<const std::uint8_t> frame, std::int64_t receivedMs) const;

 private:
  std::string m_station;  // noradID and source, then "&timestamp="
  std::string m_place;    // "&locator=" up to the version's value
};

// Form encoding of one value: letters, digits and *-._ stay, a blank
// becomes +, every other byte %XX (upper-case hex).
std::string FormEscape(std::string_view text);

// "139.7600E", "0.1300W"; "35.6800N", "33.8700S".
std::string LongitudeText(double degrees);
std::string LatitudeText(double degrees);

std::string UpperHex(std::span<const std::uint8_t> bytes);

}  // namespace qelta::network
