/*
 * Places ticks on a span of satellite seconds and labels them. SatelliteTicks orders and clamps
 * the ends, lets ChooseStep pick the step and walks its multiples; FieldsOf splits the formatted
 * time, and Label shortens it, comparing it with the tick before to decide whether the day is
 * written.
 */
#include "series/sat_time_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "format/value_forms.h"

namespace qelta::series {
namespace {

// About 30,000 years: far beyond any counter, yet a span the ladder still
// covers in a few ticks.
constexpr double MaxSeconds = 1e12;

struct SatFields {
  std::string days;   // "12d"
  std::string clock;  // "06:00:30"
};

// FormatSatTime writes "Dd HH:MM:SS".
SatFields FieldsOf(std::int64_t seconds) {
  const std::string text = FormatSatTime(seconds);
  // The split relies on one character between the d and the clock: in "12d 06:00:30" the d is at
  // 2, so the days take 3 characters and the clock starts at 4.
  const std::size_t d = text.find('d');
  return {text.substr(0, d + 1), text.substr(d + 2)};
}

std::string Label(const SatFields& fields, const SatFields* previous, TimeStep step) {
  if (!step.WithinDay()) return fields.days;
  std::string label = fields.clock.substr(0, step.unit == StepUnit::Second ? 8 : 5);
  if (!previous || previous->days != fields.days) label = fields.days + ' ' + label;
  return label;
}

}  // namespace

AxisTicks SatelliteTicks(double fromSeconds, double toSeconds, int maxTicks) {
  AxisTicks result;
  if (!std::isfinite(fromSeconds) || !std::isfinite(toSeconds)) return result;
  const double from = std::clamp(std::min(fromSeconds, toSeconds), -MaxSeconds, MaxSeconds);
  const double to = std::clamp(std::max(fromSeconds, toSeconds), -MaxSeconds, MaxSeconds);
  result.step = ChooseStep(to - from, maxTicks, LongSteps::DayCount);
  const auto step = static_cast<double>(result.step.ShortestSeconds());
  SatFields previous;
  // Starts on the first multiple not before from: with 6 h steps (21600 s), 30000 leads to 43200.
  for (double at = std::ceil(from / step) * step; at <= to; at += step) {
    SatFields fields = FieldsOf(static_cast<std::int64_t>(at));
    result.ticks.push_back({at, Label(fields, result.ticks.empty() ? nullptr : &previous, result.step)});
    previous = std::move(fields);
  }
  return result;
}

std::string SatelliteAxisTitle() { return "Satellite time (days and clock time)"; }

}  // namespace qelta::series
