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
  const std::int64_t days = ms / 86'400'000;
  const std::int64_t inDay = ms % 86'400'000;
  const std::int64_t z = days + 719'468;
  const std::int64_t era = z / 146'097;
  const std::int64_t dayOfEra = z - era * 146'097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day, static_cast<int>(inDay / 3'600'000), static_cast<int>(inDay / 60'000 % 60),
          static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000)};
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
  for (std::int64_t limit = 10'000; year >= limit && digits < 18; limit *= 10) ++digits;
  return Digits(year, digits, out);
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

}  // namespace qelta
