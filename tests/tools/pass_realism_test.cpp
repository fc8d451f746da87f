// Decoded beacons of a generated log look like flight data: values in
// physical ranges, a clock that ticks like the satellite's, and telemetry
// that moves smoothly within a pass.

#include <gtest/gtest.h>

#include <cmath>

#include "generated_log.h"

namespace qelta::genlog {
namespace {

constexpr double BeaconPeriod = 10.0;
constexpr double NewPassGap = 120.0;  // longer than any fade-out within a pass

class DecodedPasses : public testing::Test {
 protected:
  static void SetUpTestSuite() { s_records = ReadLog(Generate({.beacons = 3000, .seed = 11}).bytes).records; }
  static double At(std::size_t i, int ch) { return s_records[i].Value[static_cast<std::size_t>(ch)]; }
  static inline std::vector<TelemetryRecord> s_records;
};

TEST_F(DecodedPasses, ValuesStayInPhysicalRanges) {
  struct Range {
    int first, last;
    double low, high;
  };
  const Range ranges[] = {
      {11, 16, -40.0, 80.0}, {17, 22, 0.0, 300.0}, {23, 23, 3.5, 4.3},    {24, 24, 3.3, 4.2},
      {25, 27, -0.1, 0.1},   {28, 30, -0.6, 0.6},  {31, 38, -20.0, 50.0},
  };
  ASSERT_EQ(s_records.size(), 3000u);
  for (std::size_t i = 0; i < s_records.size(); ++i) {
    for (const Range& r : ranges) {
      for (int ch = r.first; ch <= r.last; ++ch) {
        EXPECT_GE(At(i, ch), r.low) << "beacon " << i << " channel " << ch;
        EXPECT_LE(At(i, ch), r.high) << "beacon " << i << " channel " << ch;
      }
    }
  }
}

TEST_F(DecodedPasses, SatelliteTimeAdvancesByWholeBeaconPeriods) {
  int passes = 1;
  bool sawHalfSecond = false;
  for (std::size_t i = 1; i < s_records.size(); ++i) {
    const double step = At(i, 3) - At(i - 1, 3);
    ASSERT_GE(step, BeaconPeriod - 0.5) << "beacon " << i;
    if (step > NewPassGap) ++passes;
    sawHalfSecond = sawHalfSecond || At(i, 3) != std::floor(At(i, 3));
  }
  EXPECT_TRUE(sawHalfSecond);
  // Passes of about ten minutes: some tens of beacons each.
  EXPECT_GT(passes, 3000 / 80);
  EXPECT_LT(passes, 3000 / 25);
}

TEST_F(DecodedPasses, TelemetryChangesSmoothlyWithinAPass) {
  double sunlit = 0.0;
  for (std::size_t i = 1; i < s_records.size(); ++i) {
    if (At(i, 17) + At(i, 18) + At(i, 19) + At(i, 20) > 50.0) ++sunlit;
    const double seconds = At(i, 3) - At(i - 1, 3);
    if (seconds > NewPassGap) continue;
    // Degrees per second: panels heat and cool fastest, at sunrise and sunset.
    for (const int ch : {11, 16, 31, 37}) {
      EXPECT_LT(std::fabs(At(i, ch) - At(i - 1, ch)) / seconds, 0.25) << "beacon " << i << " channel " << ch;
    }
    EXPECT_LT(std::fabs(At(i, 23) - At(i - 1, 23)), 0.05) << "beacon " << i;
  }
  // Some passes in sunlight, some in eclipse.
  EXPECT_GT(sunlit / s_records.size(), 0.3);
  EXPECT_LT(sunlit / s_records.size(), 0.9);
}

}  // namespace
}  // namespace qelta::genlog
