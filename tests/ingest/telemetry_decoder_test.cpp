#include "ingest/telemetry_decoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "format/fixed_form.h"
#include "frame_builder.h"

namespace qelta {
namespace {

using framegen::InfoField;

TelemetryRecord Decode(const InfoField& info) {
  TelemetryRecord record;
  record.Value.fill(-999.0);  // every channel must be written
  DecodeTelemetry(framegen::BeaconFrame(info), record);
  return record;
}

TEST(TelemetryDecoder, AllZeroInformationField) {
  const auto r = Decode(InfoField{});
  for (int ch = 0; ch <= 10; ++ch) EXPECT_EQ(r.Value[static_cast<std::size_t>(ch)], 0.0) << ch;
  EXPECT_DOUBLE_EQ(r.Value[11], 125.76);
  EXPECT_EQ(r.Value[17], 0.0);
  EXPECT_DOUBLE_EQ(r.Value[25], -2.2032);
  for (int ch = 28; ch <= 30; ++ch) EXPECT_EQ(r.Value[static_cast<std::size_t>(ch)], -2.5) << ch;
  EXPECT_DOUBLE_EQ(r.Value[33], 3962.8);
}

TEST(TelemetryDecoder, WorkedSingleChannels) {
  InfoField info{};
  info[7] = 0x03;                      // time counter 00 00 00 03
  framegen::PutCount(info, 20, 2048);  // channel 11, v = 2.5
  framegen::PutCount(info, 32, 1000);  // channel 17
  const auto r = Decode(info);
  EXPECT_EQ(r.Value[3], 1.5);
  EXPECT_NEAR(r.Value[11], 26.1365, 1e-12);
  EXPECT_NEAR(r.Value[17], 110.973, 1e-3);
  EXPECT_EQ(FixedForm(r.Value[11], '.'), "26.14");
}

// Expected values worked out by hand from the calibration table for this
// information field (counts chosen to cover every channel, with bytes 0xC0
// and 0xDB that the log must escape), as two-decimal texts.
TEST(TelemetryDecoder, EveryChannelOfAMixedFrame) {
  const InfoField info = {
      0x93, 0x01, 0x12, 0x34, 0x00, 0x01, 0xE2, 0x41, 0x00, 0x05, 0x00, 0x0C, 0x00, 0x00, 0x01, 0x2C, 0x01, 0x01, 0xAB,
      0xCD, 0x08, 0x00, 0x0A, 0x12, 0x07, 0x33, 0x0C, 0x00, 0x0F, 0xFF, 0x00, 0x01, 0x03, 0xE8, 0x07, 0xD0, 0x0C, 0x0C,
      0x00, 0xDB, 0x00, 0xC0, 0x0F, 0xFF, 0x0B, 0xB8, 0x0E, 0x10, 0x06, 0xA4, 0x08, 0x00, 0x09, 0x60, 0x08, 0x00, 0x08,
      0xFC, 0x07, 0x08, 0x08, 0x34, 0x07, 0x6C, 0x05, 0xDC, 0x09, 0xC4, 0x0A, 0x28, 0x0A, 0x8C, 0x0A, 0xF0, 0x0B, 0x54};
  const char* expected[ChannelCount] = {
      "147.00",   "1.00",  "4660.00", "61728.50", "5.00",   "12.00",  "0.00",   "300.00", "1.00",   "1.00",
      "43981.00", "26.14", "4.75",    "40.78",    "-17.39", "-69.07", "123.53", "110.97", "221.95", "342.24",
      "24.30",    "21.31", "454.43",  "3.66",     "4.39",   "-0.37",  "0.01",   "0.38",   "0.00",   "0.31",
      "-0.30",    "29.23", "38.27",   "53.53",    "8.08",   "3.94",   "-1.88",  "-6.61",  "-9.50"};
  const auto r = Decode(info);
  for (int ch = 0; ch < ChannelCount; ++ch) {
    EXPECT_EQ(FixedForm(r.Value[static_cast<std::size_t>(ch)], '.'), expected[ch]) << "channel " << ch;
  }
  EXPECT_EQ(r.Value[24], 4.39453125);  // exactly below the half: 4.39
}

TEST(TelemetryDecoder, GyroTemperatureUsesPowersAsWritten) {
  // With repeated multiplication instead of powers this count prints .19.
  InfoField info{};
  framegen::PutCount(info, 64, 33894);
  EXPECT_EQ(FixedForm(Decode(info).Value[33], '.'), "33832393931.18");
}

// The gyro temperature's powers come from exact integer powers; they must
// be std::pow's to the last bit for every count the converter can give.
TEST(TelemetryDecoder, CountPowerIsStdPowForEveryCount) {
  for (std::uint32_t count = 0; count <= 0xFFFF; ++count) {
    const double v = (5.0 * count) / 4096.0;
    for (int k = 2; k <= 6; ++k) ASSERT_EQ(CountPower(count, k), std::pow(v, k)) << count << "^" << k;
  }
}

TEST(TelemetryDecoder, LargestTimeCounter) {
  InfoField info{};
  for (int i = 4; i <= 7; ++i) info[static_cast<std::size_t>(i)] = 0xFF;
  EXPECT_EQ(Decode(info).Value[3], 2147483647.5);
}

// Trends decode one channel at a time: every channel must be the same
// double as in the whole record, for frames of random bytes.
TEST(TelemetryDecoder, SingleChannelIsTheRecordsValue) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int frame = 0; frame < 2000; ++frame) {
    InfoField info{};
    for (auto& b : info) b = static_cast<std::uint8_t>(byte(random));
    const framegen::Bytes bytes = framegen::BeaconFrame(info);
    TelemetryRecord record;
    DecodeTelemetry(bytes, record);
    for (int ch = 0; ch < ChannelCount; ++ch) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(DecodeChannel(bytes, ch)),
                std::bit_cast<std::uint64_t>(record.Value[static_cast<std::size_t>(ch)]))
          << "channel " << ch << ", frame " << frame;
    }
  }
  EXPECT_EQ(DecodeChannel(framegen::BeaconFrame(InfoField{}), ChannelCount), 0.0);
}

}  // namespace
}  // namespace qelta
