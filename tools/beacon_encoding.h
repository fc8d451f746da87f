#pragma once

// The inverse of the beacon's telemetry decoding: engineering values in, the
// 76 information bytes out. The generator thinks in degrees, milliamps and
// volts and lets this turn them into 12-bit converter counts, so that a
// decoder reading the log gets the values back to within one count.

#include <array>

#include "frame_builder.h"

namespace qelta::genlog {

inline constexpr int ChannelCount = 39;

// One beacon's values by channel number, in the units the decoder yields:
// flags, counters and addresses as whole numbers, channel 3 in seconds
// (a multiple of 0.5), temperatures in degrees C, currents in mA, voltages
// in V, gyro rates in rad/s, magnetic field in gauss.
using Reading = std::array<double, ChannelCount>;

framegen::InfoField EncodeBeacon(const Reading& reading);

// The converter count (0 to 4095) whose decoded value on channel ch lies
// nearest to value; ch must be an analogue channel (11 to 38).
int AnalogueCount(int ch, double value);

}  // namespace qelta::genlog
