/*
 * Cuts calendar fields out of the text UtcTime writes, and finds the start of a month or year by
 * cutting that text short, completing it with the first midnight and parsing it back. Positions
 * are counted from the length of the year, so a change in UtcTime's layout would break everything
 * here but MonthName.
 */
#include "series/utc_calendar.h"

#include <array>

#include "format/utc_time.h"

namespace qelta::series {
namespace {

// UtcTime writes YYYY-MM-DDTHH:MM:SS.mmmZ: everything after the year has
// a fixed width, so the fields are found from the end.
constexpr std::size_t AfterYear = 20;  // "-MM-DDTHH:MM:SS.mmmZ"

}  // namespace

UtcFields FieldsOf(std::int64_t ms) {
  const std::string text = UtcTime(ms);
  const std::size_t year = text.size() - AfterYear;
  UtcFields fields;
  // In 2026-12-14T02:05:30.000Z year is 4: the date is the first 10 characters, the month is at 5,
  // the day at 8 and the clock at 11.
  fields.date = text.substr(0, year + 6);
  fields.year = text.substr(0, year);
  fields.month = (text[year + 1] - '0') * 10 + (text[year + 2] - '0');
  fields.day = text[year + 4] == '0' ? text.substr(year + 5, 1) : text.substr(year + 4, 2);
  fields.clock = text.substr(year + 7, 8);
  return fields;
}

std::string_view MonthName(int month) {
  static constexpr std::array<std::string_view, 12> Names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? Names[static_cast<std::size_t>(month - 1)] : std::string_view("?");
}

std::optional<std::int64_t> StartOfMonth(std::int64_t ms) {
  const std::string text = UtcTime(ms);
  // Three characters past the year keep "2026-12".
  return ParseUtcSeconds(text.substr(0, text.size() - AfterYear + 3) + "-01 00:00:00");
}

std::optional<std::int64_t> StartOfYear(std::int64_t ms) {
  const std::string text = UtcTime(ms);
  return ParseUtcSeconds(text.substr(0, text.size() - AfterYear) + "-01-01 00:00:00");
}

}  // namespace qelta::series
