#include "awkward_frames.h"

#include <cstdint>

namespace qelta::genlog {
namespace {

using framegen::Bytes;

constexpr std::uint8_t Fend = 0xC0, Fesc = 0xDB;
constexpr std::uint8_t KissPort1Data = 0x10;
constexpr std::size_t MaxFrameBytes = 511;

Bytes Beacon(const framegen::InfoField& info) { return framegen::BeaconFrame(info); }

Bytes Wrapped(const Bytes& frame) { return framegen::KissWrap(frame); }

// FESC then 'A' in the middle of the information field: no valid escape.
Bytes DamagedEscapeWire(const framegen::InfoField& info) {
  Bytes wire{Fend};
  const Bytes escaped = framegen::KissEscape(Beacon(info));
  // Not between the two bytes of a real escape.
  const auto middle = escaped.begin() + (escaped[39] == Fesc ? 41 : 40);
  wire.insert(wire.end(), escaped.begin(), middle);
  wire.push_back(Fesc);
  wire.push_back('A');
  wire.insert(wire.end(), middle, escaped.end());
  wire.push_back(Fend);
  return wire;
}

// A beacon with a tail of filler, one byte over the limit or far over it.
Bytes TooLongWire(const framegen::InfoField& info, int variant) {
  Bytes frame = Beacon(info);
  const std::size_t length = variant % 2 == 0 ? MaxFrameBytes + 1 : 700;
  for (std::size_t i = frame.size(); i < length; ++i) frame.push_back(static_cast<std::uint8_t>(i * 7));
  return Wrapped(frame);
}

}  // namespace

Bytes AwkwardFrame(AwkwardKind kind, const framegen::InfoField& info, int variant) {
  const Bytes infoBytes(info.begin(), info.end());
  switch (kind) {
    case AwkwardKind::SsidOne:
      return Wrapped(framegen::UiFrame({"JBEACN", 0}, {"JQ1YGU", 1}, infoBytes));
    case AwkwardKind::KissPort1:
      return Wrapped(framegen::UiFrame({"JBEACN", 0}, {"JQ1YGU", 0}, infoBytes, KissPort1Data));
    case AwkwardKind::DestinationNotJ:
      return Wrapped(framegen::UiFrame({"BEACON", 0}, {"JQ1YGU", 0}, infoBytes));
    case AwkwardKind::ShortBeacon: {
      // One byte short is the edge; a third of a beacon is a fade-out.
      Bytes frame = Beacon(info);
      frame.resize(variant % 2 == 0 ? 92 : 31);
      return Wrapped(frame);
    }
    case AwkwardKind::DamagedEscape:
      return DamagedEscapeWire(info);
    case AwkwardKind::TooLong:
      return TooLongWire(info, variant);
    case AwkwardKind::SharedFend:
    case AwkwardKind::BackToBackFends:
      break;
  }
  return {};
}

Bytes NoiseBeforeFirstFend() {
  constexpr std::string_view Banner = "\r\nQTNC v2.4 (c) 1998\r\ncmd:KISS ON\r\ncmd:RESTART\r\n";
  Bytes noise(Banner.begin(), Banner.end());
  // Serial-line garbage while the baud rate settles.
  for (const std::uint8_t b : {0x00, 0xFF, 0xDB, 0x7E, 0xE0, 0x1C}) noise.push_back(b);
  return noise;
}

Bytes CutShortBeacon(const framegen::InfoField& info) {
  Bytes wire = Wrapped(Beacon(info));
  wire.resize(wire.size() / 2);
  return wire;
}

std::vector<Bytes> FramesOfEachVerdict(const framegen::InfoField& info) {
  return {
      framegen::KissWrap(framegen::BeaconFrame(info)),
      framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", 3}, Bytes(30, 0x41))),
      AwkwardFrame(AwkwardKind::SsidOne, info, 0),
      AwkwardFrame(AwkwardKind::KissPort1, info, 0),
      AwkwardFrame(AwkwardKind::DestinationNotJ, info, 0),
      AwkwardFrame(AwkwardKind::ShortBeacon, info, 1),
      AwkwardFrame(AwkwardKind::DamagedEscape, info, 0),
      AwkwardFrame(AwkwardKind::TooLong, info, 1),
      CutShortBeacon(info),
  };
}

}  // namespace qelta::genlog
