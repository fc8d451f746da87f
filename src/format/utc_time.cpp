/*
 * Converts between milliseconds since 1970 and UTC text by integer arithmetic alone. Writing
 * splits the count with ToCivil and lays the fields down one after another with Digits; reading
 * takes them from fixed positions with ReadDigits, checks their ranges and gets the day count from
 * DaysFromCivil. ParseUtcTime leaves all but the milliseconds to ParseUtcSeconds.
 */
#include "format/utc_time.h"

namespace qelta {
namespace {

struct CivilTime {
  std::int64_t year;
  int month, day, hour, minute, second, millisecond;
};

// Days since 1970-01-01 to a proleptic Gregorian date (the era arithmetic
// of the 400-year cycle).
CivilTime ToCivil(std::int64_t ms) {
  // ms must not be negative: division truncates toward zero, so -1 would give day 0 and a negative
  // time of day. Both callers clamp to 0 first.
  const std::int64_t days = ms / 86'400'000;
  const std::int64_t inDay = ms % 86'400'000;
  // Counts from 0000-03-01 instead, so that a leap day is the last day of its counted year.
  const std::int64_t z = days + 719'468;
  const std::int64_t era = z / 146'097;
  const std::int64_t dayOfEra = z - era * 146'097;
  // The corrections take out the leap days before dividing by 365; the last one matters only on an
  // era's final day. For 2000-02-29, dayOfEra is 146096 and (146096 - 100 + 4 - 1) / 365 gives
  // 399; without the -1 it would be 400.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // mp counts months from March as 0. The same date has dayOfYear 365, so mp is 11, the day 365 -
  // 337 + 1 = 29 and the month 2; January and February belong to the next civil year, here 399 +
  // 1600 + 1 = 2000.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {year,
          month,
          day,
          static_cast<int>(inDay / 3'600'000),
          static_cast<int>(inDay / 60'000 % 60),
          static_cast<int>(inDay / 1000 % 60),
          static_cast<int>(inDay % 1000)};
}

// value in exactly `digits` digits, leading zeros kept.
char* Digits(std::int64_t value, int digits, char* out) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + digits;
}

char* Year(std::int64_t year, char* out) {
  int digits = 4;
  // The cap of 18 digits keeps limit at 10^18 or below, within 64 bits.
  for (std::int64_t limit = 10'000; year >= limit && digits < 18; limit *= 10) ++digits;
  return Digits(year, digits, out);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Reverses ToCivil, again with years starting in March: 1970-01-01 becomes year 1969 with doy
  // 306, and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, int m) {
  static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : Days[m - 1];
}

// The number in text[pos, pos + width), all of them digits; -1 otherwise.
int ReadDigits(std::string_view text, std::size_t pos, int width) {
  // The caller must have checked the text's length, as no bounds are tested here.
  int value = 0;
  for (std::size_t i = pos; i < pos + static_cast<std::size_t>(width); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

char* WriteUtcTime(std::int64_t ms, char* out) {
  const CivilTime t = ToCivil(ms < 0 ? 0 : ms);
  out = Year(t.year, out);
  *out++ = '-';
  out = Digits(t.month, 2, out);
  *out++ = '-';
  out = Digits(t.day, 2, out);
  *out++ = 'T';
  out = Digits(t.hour, 2, out);
  *out++ = ':';
  out = Digits(t.minute, 2, out);
  *out++ = ':';
  out = Digits(t.second, 2, out);
  *out++ = '.';
  out = Digits(t.millisecond, 3, out);
  *out++ = 'Z';
  return out;
}

std::string UtcTime(std::int64_t ms) {
  char text[MaxUtcTimeLength];
  return {text, WriteUtcTime(ms, text)};
}

std::string UtcFileStamp(std::int64_t ms) {
  const CivilTime t = ToCivil(ms < 0 ? 0 : ms);
  char text[MaxUtcTimeLength];
  char* out = Year(t.year, text);
  out = Digits(t.month, 2, out);
  out = Digits(t.day, 2, out);
  *out++ = '-';
  out = Digits(t.hour, 2, out);
  out = Digits(t.minute, 2, out);
  out = Digits(t.second, 2, out);
  *out++ = 'Z';
  return {text, out};
}

std::optional<std::int64_t> ParseUtcSeconds(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const int year = ReadDigits(text, 0, 4), month = ReadDigits(text, 5, 2), day = ReadDigits(text, 8, 2);
  const int hour = ReadDigits(text, 11, 2), minute = ReadDigits(text, 14, 2), second = ReadDigits(text, 17, 2);
  // A field with a non-digit arrives as -1 and fails these ranges. The month is tested before
  // DaysInMonth, which uses it as a table index.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  const std::int64_t seconds = DaysFromCivil(year, month, day) * 86'400 + hour * 3600 + minute * 60 + second;
  return seconds * 1000;
}

std::optional<std::int64_t> ParseUtcTime(std::string_view text) {
  constexpr std::size_t SecondsLength = 19;  // YYYY-MM-DDTHH:MM:SS
  // The size is tested first, so that text[10] and the cuts below stay inside the text.
  if (text.size() < SecondsLength + 1 || text[10] != 'T' || text.back() != 'Z') return std::nullopt;
  std::string seconds(text.substr(0, SecondsLength));
  seconds[10] = ' ';
  const auto ms = ParseUtcSeconds(seconds);
  const std::string_view fraction = text.substr(SecondsLength, text.size() - SecondsLength - 1);
  if (!ms) return std::nullopt;
  if (fraction.empty()) return ms;
  if (fraction.size() != 4 || fraction[0] != '.') return std::nullopt;
  const int milliseconds = ReadDigits(fraction, 1, 3);
  if (milliseconds < 0) return std::nullopt;
  return *ms + milliseconds;
}

}  // namespace qelta
