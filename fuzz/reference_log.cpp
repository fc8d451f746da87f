#include "reference_log.h"

#include <algorithm>
#include <string_view>

namespace qelta::fuzz {
namespace {

constexpr std::uint8_t Fend = 0xC0, Fesc = 0xDB, Tfend = 0xDC, Tfesc = 0xDD;
// The closing FEND takes the last of the 512 frame positions.
constexpr std::size_t MaxFrameBytes = 511;
// Telemetry ends at frame position 93.
constexpr std::size_t BeaconBytes = 93;
constexpr std::string_view Satellite = "JQ1YGU";

// Undoes the escapes of one frame's wire bytes; false when an FESC is not
// followed by TFEND or TFESC.
bool Unescape(std::span<const std::uint8_t> wire, Bytes& frame) {
  frame.clear();
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (wire[i] != Fesc) {
      frame.push_back(wire[i]);
      continue;
    }
    if (i + 1 == wire.size()) return false;
    const std::uint8_t next = wire[++i];
    if (next == Tfend) {
      frame.push_back(Fend);
    } else if (next == Tfesc) {
      frame.push_back(Fesc);
    } else {
      return false;
    }
  }
  return true;
}

// KISS data on port 0, to a call beginning with J, from the satellite with
// SSID 0, long enough to carry the whole telemetry and no longer than a
// frame may be. Indices are frame positions minus one.
bool IsBeacon(const Bytes& frame) {
  if (frame.size() < BeaconBytes || frame.size() > MaxFrameBytes) return false;
  if (frame[0] != 0x00 || frame[1] != ('J' << 1)) return false;
  for (std::size_t i = 0; i < Satellite.size(); ++i) {
    if ((frame[8 + i] >> 1) != static_cast<std::uint8_t>(Satellite[i])) return false;
  }
  return (frame[14] & 0x1E) == 0;
}

// Command 9 and 8 bytes of milliseconds, most significant first; a time
// beyond a signed 64-bit count is none.
bool IsTimestamp(const Bytes& frame) { return frame.size() == 9 && frame[0] == 0x09; }

std::optional<std::int64_t> TimeOf(const Bytes& frame) {
  std::uint64_t ms = 0;
  for (std::size_t i = 1; i < 9; ++i) ms = ms * 256 + frame[i];
  if (ms >> 63) return std::nullopt;
  return static_cast<std::int64_t>(ms);
}

}  // namespace

ReferenceLog ReadReferenceLog(std::span<const std::uint8_t> log) {
  ReferenceLog out;
  const auto end = log.end();
  auto open = std::find(log.begin(), end, Fend);  // what comes before is noise
  Bytes frame;
  std::optional<std::int64_t> time;
  while (open != end) {
    const auto close = std::find(open + 1, end, Fend);
    const std::span<const std::uint8_t> wire(open + 1, close);
    if (close == end) {
      // A frame the end cuts short uses a time up too; nothing follows it.
      if (!wire.empty()) {
        ++out.opened;
        ++out.frames;
        out.endsCutShort = true;
      }
      break;
    }
    ++out.opened;
    open = close;
    if (wire.empty()) continue;
    const bool whole = Unescape(wire, frame);
    if (whole && IsTimestamp(frame)) {
      ++out.timestamps;
      time = TimeOf(frame);
      continue;
    }
    ++out.frames;
    if (whole && IsBeacon(frame)) {
      out.beacons.push_back(frame);
      out.received.push_back(time);
    }
    time.reset();  // a closing FEND opens the next frame
  }
  return out;
}

}  // namespace qelta::fuzz
