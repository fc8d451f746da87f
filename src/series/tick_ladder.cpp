#include "series/tick_ladder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qelta::series {
namespace {

constexpr int PixelsPerTimeTick = 110;
// More labels than any screen holds; asking for more gets this many.
constexpr int MostTicks = 1000;

constexpr std::array<TimeStep, 20> ShortRungs = {{
    {StepUnit::Second, 1},  {StepUnit::Second, 2},  {StepUnit::Second, 5},  {StepUnit::Second, 10},
    {StepUnit::Second, 15}, {StepUnit::Second, 30}, {StepUnit::Minute, 1},  {StepUnit::Minute, 2},
    {StepUnit::Minute, 5},  {StepUnit::Minute, 10}, {StepUnit::Minute, 15}, {StepUnit::Minute, 30},
    {StepUnit::Hour, 1},    {StepUnit::Hour, 2},    {StepUnit::Hour, 3},    {StepUnit::Hour, 6},
    {StepUnit::Hour, 12},   {StepUnit::Day, 1},     {StepUnit::Day, 2},     {StepUnit::Day, 7},
}};

// Beyond the last named rung the steps go on as 1, 2, 5 times a power of
// ten of the unit, as far as any span can need.
constexpr std::int64_t MaxDecadeSteps = 100'000'000;

bool Fits(TimeStep step, double spanSeconds, int maxTicks) {
  return std::floor(spanSeconds / static_cast<double>(step.ShortestSeconds())) + 1 <= maxTicks;
}

// 1, 2, 5 times powers of ten, from first on, for the unit.
TimeStep DecadeStep(StepUnit unit, std::int64_t first, double spanSeconds, int maxTicks) {
  TimeStep step{unit, first};
  for (std::int64_t decade = 1; decade <= MaxDecadeSteps; decade *= 10) {
    for (const std::int64_t factor : {1, 2, 5}) {
      step.count = factor * decade;
      if (step.count >= first && Fits(step, spanSeconds, maxTicks)) return step;
    }
  }
  return step;
}

}  // namespace

std::int64_t TimeStep::ShortestSeconds() const {
  switch (unit) {
    case StepUnit::Second:
      return count;
    case StepUnit::Minute:
      return count * 60;
    case StepUnit::Hour:
      return count * 3600;
    case StepUnit::Day:
      return count * 86'400;
    case StepUnit::Month:
      return count * 28 * 86'400;
    case StepUnit::Year:
      return count * 365 * 86'400;
  }
  return count;
}

int TimeTicksForWidth(int pixels) { return std::max(2, pixels / PixelsPerTimeTick); }

TimeStep ChooseStep(double spanSeconds, int maxTicks, LongSteps longSteps) {
  maxTicks = std::clamp(maxTicks, 2, MostTicks);
  spanSeconds = std::isfinite(spanSeconds) ? std::abs(spanSeconds) : 0;
  for (const TimeStep step : ShortRungs) {
    if (Fits(step, spanSeconds, maxTicks)) return step;
  }
  if (longSteps == LongSteps::DayCount) return DecadeStep(StepUnit::Day, 10, spanSeconds, maxTicks);
  for (const TimeStep step : {TimeStep{StepUnit::Month, 1}, TimeStep{StepUnit::Month, 3}}) {
    if (Fits(step, spanSeconds, maxTicks)) return step;
  }
  return DecadeStep(StepUnit::Year, 1, spanSeconds, maxTicks);
}

}  // namespace qelta::series
