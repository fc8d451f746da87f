/*
 * Checks calendar ticks for UTC times in milliseconds, from the choice of step to the labels and
 * the axis title. ChooseStep picks a step whose ticks fit the number asked for, UtcTicks puts
 * ticks on round calendar times inside the span, and UtcAxisTitle takes the resulting step to
 * decide whether the title must name the year. Labels leave out what the tick before already says,
 * so a date or year returns just where it changes.
 */
#include "series/time_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "format/utc_time.h"
#include "series/utc_calendar.h"

namespace qelta::series {
namespace {

// The result is used as milliseconds, the unit UtcTicks takes for its ends.
std::int64_t Ms(const char* utc) { return ParseUtcSeconds(utc).value(); }

std::vector<std::string> Labels(const AxisTicks& ticks) {
  std::vector<std::string> labels;
  for (const AxisTick& t : ticks.ticks) labels.push_back(t.label);
  return labels;
}

TEST(UtcTicks, SpanTable) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    int maxTicks;
    // The step is compared as well as the labels, since UtcAxisTitle depends on it. In the first
    // case a one-minute step would need ten ticks, 02:04 to 02:13, which is over 8; two minutes
    // needs five.
    TimeStep step;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"one pass",
       "2026-12-14 02:03:17",
       "2026-12-14 02:13:41",
       8,
       {StepUnit::Minute, 2},
       {"Dec 14 02:04", "02:06", "02:08", "02:10", "02:12"}},
      {"a minute of a pass",
       "2026-12-14 02:05:00",
       "2026-12-14 02:06:00",
       8,
       {StepUnit::Second, 10},
       {"Dec 14 02:05:00", "02:05:10", "02:05:20", "02:05:30", "02:05:40", "02:05:50", "02:06:00"}},
      {"a day",
       "2026-12-14 00:00:00",
       "2026-12-15 00:00:00",
       8,
       {StepUnit::Hour, 6},
       {"Dec 14 00:00", "06:00", "12:00", "18:00", "Dec 15 00:00"}},
      {"across midnight",
       "2026-12-14 22:30:00",
       "2026-12-15 01:30:00",
       8,
       {StepUnit::Minute, 30},
       {"Dec 14 22:30", "23:00", "23:30", "Dec 15 00:00", "00:30", "01:00", "01:30"}},
      {"across a new year",
       "2026-12-31 20:00:00",
       "2027-01-01 04:00:00",
       5,
       {StepUnit::Hour, 2},
       {"Dec 31 20:00", "22:00", "Jan 1 00:00", "02:00", "04:00"}},
      {"a week",
       "2026-12-14 00:00:00",
       "2026-12-21 00:00:00",
       8,
       {StepUnit::Day, 1},
       {"Dec 14", "Dec 15", "Dec 16", "Dec 17", "Dec 18", "Dec 19", "Dec 20", "Dec 21"}},
      {"weeks, on Mondays",
       "2026-11-20 00:00:00",
       "2027-01-10 00:00:00",
       8,
       {StepUnit::Day, 7},
       {"Nov 23", "Nov 30", "Dec 7", "Dec 14", "Dec 21", "Dec 28", "Jan 4"}},
      {"months",
       "2026-09-15 00:00:00",
       "2027-02-10 00:00:00",
       8,
       {StepUnit::Month, 1},
       {"Oct 2026", "Nov", "Dec", "Jan 2027", "Feb"}},
      {"a year",
       "2026-01-01 00:00:00",
       "2027-01-01 00:00:00",
       8,
       {StepUnit::Month, 3},
       {"Jan 2026", "Apr", "Jul", "Oct", "Jan 2027"}},
      {"a mission",
       "2020-06-01 00:00:00",
       "2027-03-01 00:00:00",
       8,
       {StepUnit::Year, 1},
       {"2021", "2022", "2023", "2024", "2025", "2026", "2027"}},
      {"decades", "1975-06-01 00:00:00", "2026-03-01 00:00:00", 4, {StepUnit::Year, 20}, {"1980", "2000", "2020"}},
  };
  for (const Case& c : cases) {
    const AxisTicks ticks = UtcTicks(Ms(c.from), Ms(c.to), c.maxTicks);
    EXPECT_EQ(ticks.step, c.step) << c.what;
    EXPECT_EQ(Labels(ticks), c.labels) << c.what;
    // The ends in either order give the same ticks.
    EXPECT_EQ(Labels(UtcTicks(Ms(c.to), Ms(c.from), c.maxTicks)), c.labels) << c.what;
  }
  // Tick values are the times the labels name.
  const AxisTicks pass = UtcTicks(Ms("2026-12-14 02:03:17"), Ms("2026-12-14 02:13:41"), 8);
  // Ticks lie inside the span, so the start 02:03:17 moves up to 02:04 and the end 02:13:41 back
  // to 02:12. Values are doubles, which hold milliseconds exactly over the whole calendar range
  // used here, so plain equality works.
  EXPECT_EQ(pass.ticks.front().value, static_cast<double>(Ms("2026-12-14 02:04:00")));
  EXPECT_EQ(pass.ticks.back().value, static_cast<double>(Ms("2026-12-14 02:12:00")));
}

TEST(UtcTicks, StaysWithinTheUtcRoutinesRange) {
  // Before 1970 is held at 1970.
  EXPECT_EQ(Labels(UtcTicks(-5000, 2000, 8)), (std::vector<std::string>{"Jan 1 00:00:00", "00:00:01", "00:00:02"}));
  // Past 9999 is held at its end; the last year tick is 9999's.
  const AxisTicks far = UtcTicks(Ms("9990-01-01 00:00:00"), INT64_MAX, 4);
  // An assertion that stops the test, because back() on an empty list below would be undefined.
  ASSERT_FALSE(far.ticks.empty());
  // With the end held in 9999, a two-year step would need five ticks, 9990 to 9998, over the 4
  // allowed. Five-year steps give 9990 and 9995, and the next would be past the range.
  EXPECT_EQ(far.ticks.back().label, "9995");
  EXPECT_LE(far.ticks.back().value, static_cast<double>(LastUtcMs));
  // A span of no width, off the second: no tick, and no trouble.
  EXPECT_TRUE(UtcTicks(1500, 1500, 8).ticks.empty());
  // Asking for millions of labels gets a thousand at most.
  EXPECT_LE(UtcTicks(Ms("2026-01-01 00:00:00"), Ms("2027-01-01 00:00:00"), 100'000'000).ticks.size(), 1000u);
  // Fewer than two ticks is not asked for: two is the least.
  EXPECT_EQ(UtcTicks(Ms("2026-12-14 00:00:00"), Ms("2026-12-15 00:00:00"), 0).step, (TimeStep{StepUnit::Day, 1}));
}

TEST(UtcAxisTitle, NamesTheYearWhenTheLabelsDoNot) {
  const std::int64_t from = Ms("2026-12-31 20:00:00");
  // Hour labels show no year, so the title gives it, or both years when the span crosses into
  // another. Month labels name the year themselves, which is why the last title has none.
  EXPECT_EQ(UtcAxisTitle(from, Ms("2026-12-31 23:00:00"), {StepUnit::Hour, 1}), "Reception time (UTC, 2026)");
  EXPECT_EQ(UtcAxisTitle(from, Ms("2027-01-01 04:00:00"), {StepUnit::Hour, 2}), "Reception time (UTC, 2026\u20132027)");
  EXPECT_EQ(UtcAxisTitle(from, Ms("2028-01-01 04:00:00"), {StepUnit::Month, 3}), "Reception time (UTC)");
}

TEST(ChooseStep, FitsTheTicksAWidthHolds) {
  EXPECT_EQ(TimeTicksForWidth(800), 7);
  EXPECT_EQ(TimeTicksForWidth(50), 2);
  // A span of zero or NaN still gets a usable step, the finest one, so callers never have to
  // handle a missing step.
  EXPECT_EQ(ChooseStep(0, 8, LongSteps::Calendar), (TimeStep{StepUnit::Second, 1}));
  EXPECT_EQ(ChooseStep(NAN, 8, LongSteps::Calendar), (TimeStep{StepUnit::Second, 1}));
  // Exactly maxTicks ticks fit; one more does not.
  EXPECT_EQ(ChooseStep(70, 8, LongSteps::Calendar), (TimeStep{StepUnit::Second, 10}));
  // Both ends count: 70 seconds at 10 needs 70 / 10 + 1 = 8 ticks, while 80 needs 9 and moves on
  // to 15.
  EXPECT_EQ(ChooseStep(80, 8, LongSteps::Calendar), (TimeStep{StepUnit::Second, 15}));
  // Past a week satellite time counts days by tens, reception time months.
  EXPECT_EQ(ChooseStep(100 * 86400.0, 8, LongSteps::DayCount), (TimeStep{StepUnit::Day, 20}));
  // The same 100 days under both rules: ten-day steps would need 11 ticks, so the day count goes
  // to 20, which needs 6. The calendar rule leaves days for whole months, as weekly ticks would
  // need about 15.
  EXPECT_EQ(ChooseStep(100 * 86400.0, 8, LongSteps::Calendar), (TimeStep{StepUnit::Month, 1}));
}

}  // namespace
}  // namespace qelta::series
