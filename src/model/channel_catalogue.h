#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qelta {

// The beacon carries 39 telemetry channels, numbered 0 to 38. The channel
// number is the key of the record, the window's rows and the CSV columns.
inline constexpr int ChannelCount = 39;

// Which panel of the main window shows a channel. Channel 3 (satellite time)
// has a row outside the visible area, hence None.
enum class Panel { Rom, Temperature, Current, Sensor, Voltage, None };

// How a channel's value is written into its value box.
enum class DisplayKind { Bits, Hex, Integer, Time, Fixed };

// Caption and unit as shown to the user. Captions keep their trailing blanks:
// they pad the value apart in the TLM snapshot and appear in the CSV header.
// Text is UTF-8 (the unit "°C" holds U+00B0).
struct ChannelLabel {
  std::string_view Name;
  std::string_view Unit;
};

struct ChannelInfo {
  ChannelLabel label;
  Panel panel;
  DisplayKind display;
};

// The fixed catalogue, indexed by channel number.
const std::array<ChannelInfo, ChannelCount>& Channels();

inline const ChannelInfo& Channel(int ch) { return Channels()[static_cast<std::size_t>(ch)]; }

}  // namespace qelta
