#pragma once

// AX.25 addresses of a UI frame behind the KISS command byte (frame
// positions, 1-based; no digipeaters):
//
//   1      KISS command byte: port in the high nibble, command in the low
//   2-7    destination call sign, each character shifted left one bit
//   8      destination SSID byte
//   9-14   source call sign, each character shifted left one bit
//   15     source SSID byte:  C R R S S S S X  (SSID in bits 1 to 4)
//   16     control, 17 protocol id, 18.. information field (telemetry)

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ingest/kiss_reader.h"

namespace qelta {

inline constexpr std::string_view SatelliteCall = "JQ1YGU";
inline constexpr std::uint8_t KissDataPort0 = 0x00;
inline constexpr std::uint8_t DestinationFirstJ = 'J' << 1;  // 0x94
inline constexpr std::uint8_t SsidMask = 0x1E;
// A beacon's telemetry ends at position 93; it must come from its own bytes.
inline constexpr int BeaconLength = 93;
// The telemetry, positions 18 to 93 (the information field), as an index
// into the frame's bytes (position 1 at index 0) and a length.
inline constexpr std::size_t TelemetryOffset = 17;
inline constexpr std::size_t TelemetrySize = 76;
static_assert(TelemetryOffset + TelemetrySize == BeaconLength);

// Why a frame is or is not a telemetry beacon of the satellite.
enum class FrameVerdict {
  Beacon,
  AnotherStation,
  SsidNotZero,
  NotPort0,
  DestinationNotJ,
  TooShort,
  DamagedEscape,
  TooLong,
  CutShort,
};
inline constexpr int FrameVerdictCount = 9;

// Lower-case words for the user: "another station", "too short", ...
std::string_view Describe(FrameVerdict verdict);

// The byte shifted right by n bits, the vacated high bits zero.
constexpr std::uint8_t ShiftRight(std::uint8_t byte, int n) { return static_cast<std::uint8_t>(byte >> n); }

// The source address in call-sign form ("JQ1YGU", "JQ1YGU-1"); frame holds
// positions 1.. and must have at least 15 bytes.
std::string SourceCall(std::span<const std::uint8_t> frame);

// Classifies a complete frame (its bytes, positions 1 to FrameLen - 1).
FrameVerdict ClassifyFrame(std::span<const std::uint8_t> frame, FrameFault fault);

inline bool CheckBeacon(std::span<const std::uint8_t> frame, FrameFault fault) {
  return ClassifyFrame(frame, fault) == FrameVerdict::Beacon;
}

}  // namespace qelta
