#pragma once

// Small logs for the window's tests, with values whose texts are known.

#include <cstdint>
#include <string>
#include <vector>

#include "frame_builder.h"

namespace qelta::uitest {

using framegen::Bytes;
using framegen::InfoField;

// A beacon whose boxes read: channel 0 "10010011", 2 "1234", 3 "2"
// (satellite time "0d 00:00:02"), 11 "26.14", 17 "110.97".
InfoField FirstBeacon();
// Channel 0 "00000000", 3 "200000" ("2d 07:33:20"), 17 "221.95".
InfoField SecondBeacon();
// The satellite-time counter at its largest whole day count: 24855 days
// ("24855d 00:00:00", 15 characters).
InfoField LongTimeBeacon();
// Channel 17 count x for record n, for long logs.
InfoField CurrentBeacon(std::uint16_t x);

Bytes Beacons(const std::vector<InfoField>& infos);
// A frame of another station (never a beacon).
Bytes OtherStation();

void WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace qelta::uitest
