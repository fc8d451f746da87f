#pragma once

#include <cstdint>
#include <span>

#include "model/telemetry_record.h"

namespace qelta {

// Solar-cell current in milliamps from a 12-bit converter count.
double CurrentFromCounts(double x);

// v^k for the converter voltage v = 5 * count / 4096 of a 16-bit count and
// k up to 6: the same double as std::pow(v, k), found from the exact power.
double CountPower(std::uint32_t count, int k);

// Fills all 39 values of record from a beacon's frame bytes (positions 1 to
// at least 93; the information field is positions 18 to 93).
void DecodeTelemetry(std::span<const std::uint8_t> frame, TelemetryRecord& record);

// The value of one channel (0 to 38) of that frame, the same double as
// DecodeTelemetry gives it; 0 for a channel number out of range.
double DecodeChannel(std::span<const std::uint8_t> frame, int channel);

// The same as a function of the frame alone, for decoding one channel of
// many frames without choosing the channel again for each.
using ChannelDecoder = double (*)(std::span<const std::uint8_t> frame);
ChannelDecoder DecoderOf(int channel);

}  // namespace qelta
