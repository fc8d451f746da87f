/*
 * Reads a Retry-After value as a wait in milliseconds. RetryAfterMs takes a value that starts with
 * a digit as seconds and passes anything else to ParseHttpDate, which tries the three date forms
 * in turn. Each form's parser checks the fixed columns, collects the pieces in a DateParts and
 * lets ToMs judge them, so a piece that did not parse stays empty and makes the whole date
 * nothing. Bad text gives an empty optional, not an exception.
 */
#include "network/fetch/retry_after.h"

#include <algorithm>
#include <array>
#include <string>

namespace qelta::network {
namespace {

constexpr std::int64_t MsPerSecond = 1000;
constexpr std::int64_t SecondsPerDay = 86'400;
// Seconds beyond this are taken as this much: far longer than anyone waits,
// and far from overflowing milliseconds.
constexpr std::int64_t MostSeconds = std::int64_t{1} << 40;

constexpr std::array<std::string_view, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly count digits at text[at..]; nothing otherwise.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Matches the case exactly and counts from 1: Nov is at index 10 and gives 11.
std::optional<int> Month(std::string_view name) {
  for (std::size_t i = 0; i < Months.size(); ++i) {
    if (Months[i] == name) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, so that a leap day is the last of its year: January and February
  // belong to the year before. 1994-11-06 gives era 4, yearOfEra 394, dayOfYear 250 and dayOfEra
  // 144155, and 4 * 146097 + 144155 - 719468 is 9075 days.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return std::int64_t{era} * 146'097 + dayOfEra - 719'468;
}

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> Days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month must be 1 to 12, as Month gives it; anything else would read outside Days.
  return month == 2 && leap ? 29 : Days[static_cast<std::size_t>(month - 1)];
}

struct DateParts {
  std::optional<int> year, month, day, hour, minute, second;
};

std::optional<std::int64_t> ToMs(const DateParts& d) {
  if (!d.year || !d.month || !d.day || !d.hour || !d.minute || !d.second) return std::nullopt;
  // Digits gives no negative numbers, so only the day needs a lower bound. Second 60 allows a leap
  // second: 23:59:60 comes out as the next day's 00:00:00.
  if (*d.day < 1 || *d.day > DaysInMonth(*d.year, *d.month) || *d.hour > 23 || *d.minute > 59 || *d.second > 60) {
    return std::nullopt;
  }
  const std::int64_t seconds =
      DaysFromCivil(*d.year, *d.month, *d.day) * SecondsPerDay + *d.hour * 3600 + *d.minute * 60 + *d.second;
  return seconds * MsPerSecond;
}

// "HH:MM:SS" at text[at..].
void ReadClock(std::string_view text, std::size_t at, DateParts& d) {
  if (at + 8 > text.size() || text[at + 2] != ':' || text[at + 5] != ':') return;
  d.hour = Digits(text, at, 2);
  d.minute = Digits(text, at + 3, 2);
  d.second = Digits(text, at + 6, 2);
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<std::int64_t> ParseFixdate(std::string_view text) {
  // Only the columns around the weekday are checked; its three letters are not compared with the
  // date.
  if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text.substr(25) != " GMT") {
    return std::nullopt;
  }
  DateParts d{Digits(text, 12, 4), Month(text.substr(8, 3)), Digits(text, 5, 2), {}, {}, {}};
  ReadClock(text, 17, d);
  return ToMs(d);
}

// "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year from 70 is of the
// 1900s, below of the 2000s.
std::optional<std::int64_t> ParseRfc850(std::string_view text) {
  // The weekday's name varies in length, so the columns are counted from behind the comma: in
  // 06-Nov-94 the year starts at 7.
  const std::size_t comma = text.find(", ");
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(comma + 2);
  if (rest.size() != 22 || rest[2] != '-' || rest[6] != '-' || rest[9] != ' ' || rest.substr(18) != " GMT") {
    return std::nullopt;
  }
  const auto shortYear = Digits(rest, 7, 2);
  if (!shortYear) return std::nullopt;
  DateParts d{*shortYear + (*shortYear >= 70 ? 1900 : 2000), Month(rest.substr(3, 3)), Digits(rest, 0, 2), {}, {}, {}};
  ReadClock(rest, 10, d);
  return ToMs(d);
}

// "Sun Nov  6 08:49:37 1994" (the day padded with a space).
std::optional<std::int64_t> ParseAsctime(std::string_view text) {
  if (text.size() != 24 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' || text[19] != ' ') return std::nullopt;
  const std::optional<int> day = text[8] == ' ' ? Digits(text, 9, 1) : Digits(text, 8, 2);
  DateParts d{Digits(text, 20, 4), Month(text.substr(4, 3)), day, {}, {}, {}};
  ReadClock(text, 11, d);
  return ToMs(d);
}

}  // namespace

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
  text = Trim(text);
  if (auto ms = ParseFixdate(text)) return ms;
  if (auto ms = ParseRfc850(text)) return ms;
  return ParseAsctime(text);
}

std::optional<std::int64_t> RetryAfterMs(std::string_view value, std::int64_t nowMs) {
  value = Trim(value);
  if (!value.empty() && IsDigit(value.front())) {
    std::int64_t seconds = 0;
    for (const char c : value) {
      if (!IsDigit(c)) return std::nullopt;
      // Stops growing once MostSeconds is reached, so no number of digits overflows, yet the loop
      // goes on to refuse a stray character at the end. The result stays below ten times
      // MostSeconds, and min brings it down.
      if (seconds < MostSeconds) seconds = seconds * 10 + (c - '0');
    }
    return std::min(seconds, MostSeconds) * MsPerSecond;
  }
  const auto at = ParseHttpDate(value);
  if (!at) return std::nullopt;
  return *at > nowMs ? *at - nowMs : 0;
}

}  // namespace qelta::network
