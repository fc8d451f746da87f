#include "ingest/beacon_check.h"

#include <array>

namespace qelta {
namespace {

// Frame positions (1-based) of the address fields.
constexpr int KissCommandPos = 1;
constexpr int DestinationPos = 2;
constexpr int SourcePos = 9;
constexpr int SourceSsidPos = 15;
constexpr int CallLength = 6;

std::uint8_t At(std::span<const std::uint8_t> frame, int position) {
  return frame[static_cast<std::size_t>(position - 1)];
}

int SourceSsid(std::span<const std::uint8_t> frame) { return (At(frame, SourceSsidPos) & SsidMask) / 2; }

// The source call without SSID is the satellite's; compares the shifted
// characters, since bit 0 of each address byte carries no character.
bool SourceIsSatellite(std::span<const std::uint8_t> frame) {
  for (int i = 0; i < CallLength; ++i) {
    if (ShiftRight(At(frame, SourcePos + i), 1) !=
        static_cast<std::uint8_t>(SatelliteCall[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view Describe(FrameVerdict verdict) {
  static constexpr std::array<std::string_view, FrameVerdictCount> Words = {
      "beacon",
      "another station",
      "SSID not 0",
      "not KISS port 0",
      "destination not J...",
      "too short",
      "damaged escape",
      "too long",
      "cut short by the end of the file",
  };
  return Words[static_cast<std::size_t>(verdict)];
}

std::string SourceCall(std::span<const std::uint8_t> frame) {
  std::string call;
  for (int i = 0; i < CallLength; ++i) call += static_cast<char>(ShiftRight(At(frame, SourcePos + i), 1));
  const auto first = call.find_first_not_of(' ');
  call = first == std::string::npos ? std::string() : call.substr(first, call.find_last_not_of(' ') - first + 1);
  if (const int ssid = SourceSsid(frame); ssid > 0) call += "-" + std::to_string(ssid);
  return call;
}

// The address is judged first, so a short frame from another station is
// reported as such; the telemetry must then come from the frame's own bytes.
FrameVerdict ClassifyFrame(std::span<const std::uint8_t> frame, FrameFault fault) {
  if (fault == FrameFault::DamagedEscape) return FrameVerdict::DamagedEscape;
  if (fault == FrameFault::TooLong) return FrameVerdict::TooLong;
  if (frame.size() < static_cast<std::size_t>(SourceSsidPos)) return FrameVerdict::TooShort;
  if (At(frame, KissCommandPos) != KissDataPort0) return FrameVerdict::NotPort0;
  if (!SourceIsSatellite(frame)) return FrameVerdict::AnotherStation;
  if (SourceSsid(frame) != 0) return FrameVerdict::SsidNotZero;
  if (At(frame, DestinationPos) != DestinationFirstJ) return FrameVerdict::DestinationNotJ;
  if (frame.size() < static_cast<std::size_t>(BeaconLength)) return FrameVerdict::TooShort;
  return FrameVerdict::Beacon;
}

}  // namespace qelta
