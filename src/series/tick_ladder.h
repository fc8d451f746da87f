#pragma once

// The steps a time axis may tick at, from seconds to years: each a count
// of a unit a reader counts in, so that ticks fall on round clock and
// calendar values.

#include <cstdint>
#include <string>
#include <vector>

namespace qelta::series {

enum class StepUnit { Second, Minute, Hour, Day, Month, Year };

struct TimeStep {
  StepUnit unit = StepUnit::Second;
  std::int64_t count = 1;

  // The shortest the step can last (months of 28 days, years of 365), so
  // a span holds at most span / ShortestSeconds() + 1 ticks of it.
  std::int64_t ShortestSeconds() const;
  // Seconds, minutes and hours: labels tell the clock time.
  bool WithinDay() const { return unit == StepUnit::Second || unit == StepUnit::Minute || unit == StepUnit::Hour; }
  bool operator==(const TimeStep&) const = default;
};

// What comes after a week: the calendar's months and years for reception
// time, plain day counts for satellite time (the satellite counts days,
// not months).
enum class LongSteps { Calendar, DayCount };

// The smallest step of the ladder (1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10,
// 15, 30 min; 1, 2, 3, 6, 12 h; 1, 2, 7 days; then 1, 3 months and 1, 2,
// 5, 10, ... years, or 10, 20, 50, ... days) that puts at most maxTicks
// ticks (at least 2, at most 1000) on a span of spanSeconds.
TimeStep ChooseStep(double spanSeconds, int maxTicks, LongSteps longSteps);

// How many tick labels a time axis this many pixels wide has room for: the
// widest label ("Dec 14 02:05:30") with a gap after it.
int TimeTicksForWidth(int pixels);

// A tick at value, in the axis' own unit, and its label.
struct AxisTick {
  double value = 0;
  std::string label;
  bool operator==(const AxisTick&) const = default;
};

struct AxisTicks {
  TimeStep step;
  std::vector<AxisTick> ticks;
};

}  // namespace qelta::series
