/*
 * Places and labels ticks on a span of UTC milliseconds. UtcTicks orders the ends, holds them
 * within the calendar's range and asks ChooseStep for a step. TickTimes then lists the times, by
 * plain addition up to the week step and through CalendarTicks for months and years, whose lengths
 * vary. Label writes each tick against the one before, so they must be labelled in ascending
 * order. UtcAxisTitle needs the same step, as it decides whether the labels already carry the
 * year.
 */
#include "series/time_ticks.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "series/utc_calendar.h"

namespace qelta::series {
namespace {

constexpr std::int64_t MsPerDay = 86'400'000;
// Weeks start on Monday; 1970-01-05 was one.
constexpr std::int64_t FirstMondayMs = 4 * MsPerDay;
// Past the longest month or year, so the next start is found from there.
constexpr std::int64_t PastMonthMs = 32 * MsPerDay;
constexpr std::int64_t PastYearMs = 367 * MsPerDay;

// The first multiple of step (counted from origin) at or after ms.
std::int64_t CeilToStep(std::int64_t ms, std::int64_t step, std::int64_t origin) {
  const std::int64_t offset = ms - origin;
  std::int64_t multiple = offset / step;
  // Division rounds towards zero, so only a positive remainder needs one more step. For weeks, ms
  // 0 lies 4 days before the origin; -4 / 7 gives 0, and the tick falls on the origin itself,
  // 1970-01-05.
  if (multiple * step < offset) ++multiple;
  return origin + multiple * step;
}

// Month or year starts in [from, to] whose number divides by the step.
std::vector<std::int64_t> CalendarTicks(std::int64_t from, std::int64_t to, TimeStep step) {
  std::vector<std::int64_t> ticks;
  const bool months = step.unit == StepUnit::Month;
  const auto startOf = months ? StartOfMonth : StartOfYear;
  const std::int64_t past = months ? PastMonthMs : PastYearMs;
  std::optional<std::int64_t> at = startOf(from);
  // The period holding from usually began before it, and that start would lie outside the range.
  if (at && *at < from) at = startOf(*at + past);
  // The jump lands a little way into the next period and startOf goes back to its beginning: 32
  // days after January 1 is February 2, which gives February 1. A jump beyond LastUtcMs ends the
  // walk.
  for (; at && *at <= to; at = *at + past <= LastUtcMs ? startOf(*at + past) : std::nullopt) {
    const UtcFields fields = FieldsOf(*at);
    // Months count from January as 0, so a step of 3 gives January, April, July and October. Years
    // divide by their own number, so a step of 5 gives 2025 and 2030.
    const std::int64_t number = months ? fields.month - 1 : std::stoll(fields.year);
    if (number % step.count == 0) ticks.push_back(*at);
  }
  return ticks;
}

std::vector<std::int64_t> TickTimes(std::int64_t from, std::int64_t to, TimeStep step) {
  if (step.unit == StepUnit::Month || step.unit == StepUnit::Year) return CalendarTicks(from, to, step);
  const std::int64_t stepMs = step.ShortestSeconds() * 1000;
  // Multiples counted from zero fall on round clock times and midnights, because 1970 began at
  // 00:00 UTC. The week step alone needs another origin.
  const std::int64_t origin = step.unit == StepUnit::Day && step.count == 7 ? FirstMondayMs : 0;
  std::vector<std::int64_t> ticks;
  for (std::int64_t at = CeilToStep(from, stepMs, origin); at <= to; at += stepMs) ticks.push_back(at);
  return ticks;
}

std::string DateText(const UtcFields& fields) { return std::string(MonthName(fields.month)) + ' ' + fields.day; }

// previous: the fields of the tick before, if any.
std::string Label(const UtcFields& fields, const UtcFields* previous, TimeStep step) {
  switch (step.unit) {
    case StepUnit::Year:
      return fields.year;
    case StepUnit::Month: {
      std::string label(MonthName(fields.month));
      if (!previous || previous->year != fields.year) label += ' ' + fields.year;
      return label;
    }
    case StepUnit::Day:
      return DateText(fields);
    default:
      break;
  }
  std::string label = fields.clock.substr(0, step.unit == StepUnit::Second ? 8 : 5);
  if (!previous || previous->date != fields.date) label = DateText(fields) + ' ' + label;
  return label;
}

}  // namespace

AxisTicks UtcTicks(std::int64_t fromMs, std::int64_t toMs, int maxTicks) {
  // A span wholly before 1970 shrinks to 0 at both ends and still yields one tick there.
  const std::int64_t from = std::clamp<std::int64_t>(std::min(fromMs, toMs), 0, LastUtcMs);
  const std::int64_t to = std::clamp<std::int64_t>(std::max(fromMs, toMs), 0, LastUtcMs);
  AxisTicks result;
  result.step = ChooseStep(static_cast<double>(to - from) / 1000, maxTicks, LongSteps::Calendar);
  std::optional<UtcFields> previous;
  for (const std::int64_t at : TickTimes(from, to, result.step)) {
    UtcFields fields = FieldsOf(at);
    result.ticks.push_back({static_cast<double>(at), Label(fields, previous ? &*previous : nullptr, result.step)});
    previous = std::move(fields);
  }
  return result;
}

std::string UtcAxisTitle(std::int64_t fromMs, std::int64_t toMs, TimeStep step) {
  static const std::string Title = "Reception time (UTC";
  if (step.unit == StepUnit::Month || step.unit == StepUnit::Year) return Title + ")";
  // Held to the same range as in UtcTicks, so the title names the years the ticks are taken from.
  const std::int64_t from = std::clamp<std::int64_t>(std::min(fromMs, toMs), 0, LastUtcMs);
  const std::int64_t to = std::clamp<std::int64_t>(std::max(fromMs, toMs), 0, LastUtcMs);
  const std::string first = FieldsOf(from).year, last = FieldsOf(to).year;
  return Title + ", " + first + (last == first ? "" : "\u2013" + last) + ")";
}

}  // namespace qelta::series
