/*
 * Checks axis ticks for times counted in seconds, shown as a day count and clock time, through a
 * table of spans and the labels each must give. Ticks stand on round multiples of a step that
 * keeps their number within maxTicks, and a clock label carries its day just on the first tick and
 * where the day changes. Unusable or enormous ends must still give a short list.
 */
#include "series/sat_time_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qelta::series {
namespace {

constexpr double Day = 86400;
constexpr double Hour = 3600;

// Drops the tick values, so the table compares text alone and a value needs its own check.
std::vector<std::string> Labels(const AxisTicks& ticks) {
  std::vector<std::string> labels;
  for (const AxisTick& t : ticks.ticks) labels.push_back(t.label);
  return labels;
}

TEST(SatelliteTicks, SpanTable) {
  struct Case {
    const char* what;
    double from, to;
    int maxTicks;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"a pass",
       2 * Day + 7 * Hour - 20,
       2 * Day + 7 * Hour + 610,
       8,
       {"2d 07:00", "07:02", "07:04", "07:06", "07:08", "07:10"}},
      {"half a minute",
       0,
       30,
       7,
       {"0d 00:00:00", "00:00:05", "00:00:10", "00:00:15", "00:00:20", "00:00:25", "00:00:30"}},
      {"across a day", 2 * Day + 23 * Hour, 3 * Day + 1 * Hour, 5, {"2d 23:00", "23:30", "3d 00:00", "00:30", "01:00"}},
      {"weeks", 0, 20 * Day, 8, {"0d", "7d", "14d"}},
      {"a long mission", 3 * Day, 420 * Day, 6, {"100d", "200d", "300d", "400d"}},
      {"halves of a second", 10.5, 12.5, 8, {"0d 00:00:11", "00:00:12"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Labels(SatelliteTicks(c.from, c.to, c.maxTicks)), c.labels) << c.what;
    EXPECT_EQ(Labels(SatelliteTicks(c.to, c.from, c.maxTicks)), c.labels) << c.what;
  }
  // Ticks are placed in seconds, not days: the second weekly tick is at 604800.
  const AxisTicks weeks = SatelliteTicks(0, 20 * Day, 8);
  EXPECT_EQ(weeks.ticks[1].value, 7 * Day);
}

TEST(SatelliteTicks, GivesNothingForEndsThatAreNotNumbers) {
  EXPECT_TRUE(SatelliteTicks(NAN, 10, 8).ticks.empty());
  EXPECT_TRUE(SatelliteTicks(0, INFINITY, 8).ticks.empty());
  // Beyond any counter: a few ticks, not billions.
  EXPECT_LE(SatelliteTicks(-1e300, 1e300, 8).ticks.size(), 8u);
}

TEST(SatelliteAxisTitle, SaysHowTheLabelsRead) {
  EXPECT_EQ(SatelliteAxisTitle(), "Satellite time (days and clock time)");
}

}  // namespace
}  // namespace qelta::series
