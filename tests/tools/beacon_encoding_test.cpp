#include "beacon_encoding.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ingest/telemetry_decoder.h"

namespace qelta::genlog {
namespace {

// What the core's decoder makes of a beacon carrying reading.
TelemetryRecord RoundTrip(const Reading& reading) {
  TelemetryRecord record;
  DecodeTelemetry(framegen::BeaconFrame(EncodeBeacon(reading)), record);
  return record;
}

// The decoder's value of channel ch for one converter count.
double DecodedAt(int ch, int count) {
  framegen::InfoField info{};
  framegen::PutCount(info, 20 + 2 * (ch - 11), static_cast<std::uint16_t>(count));
  TelemetryRecord record;
  DecodeTelemetry(framegen::BeaconFrame(info), record);
  return record.Value[static_cast<std::size_t>(ch)];
}

// The generator keeps its own copy of the calibrations; if one coefficient
// differs from the decoder's, the count it picks is no longer the nearest.
TEST(BeaconEncoding, PicksTheNearestCountOnEveryAnalogueChannel) {
  struct Range {
    int first, last;
    double low, high;
  };
  const Range ranges[] = {
      {11, 16, -30.0, 70.0},  // panel temperatures
      {17, 22, 0.0, 300.0},   // panel currents, mA
      {23, 24, 3.3, 4.2},     // battery and bus volts
      {25, 27, -0.1, 0.1},    // gyro rates
      {28, 30, -0.5, 0.5},    // magnetic field
      {31, 38, -20.0, 50.0},  // equipment temperatures
  };
  for (const Range& r : ranges) {
    for (int ch = r.first; ch <= r.last; ++ch) {
      for (int i = 0; i <= 20; ++i) {
        const double value = r.low + (r.high - r.low) * i / 20.0;
        const int count = AnalogueCount(ch, value);
        const double error = std::fabs(DecodedAt(ch, count) - value);
        EXPECT_LE(error, std::fabs(DecodedAt(ch, count - 1) - value)) << "channel " << ch << " value " << value;
        EXPECT_LE(error, std::fabs(DecodedAt(ch, count + 1) - value)) << "channel " << ch << " value " << value;
      }
    }
  }
}

TEST(BeaconEncoding, CountersFlagsAndTimeComeBackExactly) {
  Reading reading{};
  reading[0] = 0xA5;
  reading[1] = 1;
  reading[2] = 0xC0DB;        // both KISS specials in one count
  reading[3] = 2147483647.5;  // the counter's largest value
  reading[4] = 65535;
  reading[7] = 300;
  reading[8] = 1;
  reading[10] = 0x1234;
  const TelemetryRecord record = RoundTrip(reading);
  for (const int ch : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    EXPECT_EQ(record.Value[static_cast<std::size_t>(ch)], reading[static_cast<std::size_t>(ch)]) << "channel " << ch;
  }
}

TEST(BeaconEncoding, ClampsValuesBeyondTheConverterRange) {
  EXPECT_EQ(AnalogueCount(17, 10000.0), 4095);
  EXPECT_EQ(AnalogueCount(17, -5.0), 0);
  EXPECT_EQ(AnalogueCount(11, 500.0), 0);  // hotter than 0 V can say
}

}  // namespace
}  // namespace qelta::genlog
