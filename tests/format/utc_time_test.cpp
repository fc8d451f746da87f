/*
 * Checks the conversion between milliseconds since 1970 and UTC text in both directions. Tables
 * fix the written forms and the refused inputs, and round trips tie UtcTime to the two parsers.
 * Both parsers answer in milliseconds and give nullopt for text they refuse.
 */
#include "format/utc_time.h"

#include <gtest/gtest.h>

namespace qelta {
namespace {

TEST(UtcTime, CalendarTable) {
  struct Case {
    std::int64_t ms;
    const char* text;
    const char* fileStamp;
  };
  // The rows sit on the edges of the calendar: the start of the epoch, leap days, and the year
  // 10000, where the text grows by a digit. The file stamp drops the milliseconds without
  // rounding, so 59.999 stays 59.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z", "19700101-000000Z"},
      {951'782'400'000, "2000-02-29T00:00:00.000Z", "20000229-000000Z"},    // leap day of a 400-year
      {4'107'542'399'999, "2100-02-28T23:59:59.999Z", "21000228-235959Z"},  // 2100 has no 29 February
      {4'107'542'400'000, "2100-03-01T00:00:00.000Z", "21000301-000000Z"},
      {1'797'208'496'789, "2026-12-14T00:34:56.789Z", "20261214-003456Z"},
      {253'402'300'800'000, "10000-01-01T00:00:00.000Z", "100000101-000000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UtcTime(c.ms), c.text) << c.ms;
    EXPECT_EQ(UtcFileStamp(c.ms), c.fileStamp) << c.ms;
  }
  // The largest input gives a year of nine digits, which the length limit has to cover.
  EXPECT_LE(UtcTime(INT64_MAX).size(), MaxUtcTimeLength);
}

TEST(ParseUtcSeconds, TakesOnlyRealDatesInTheExactForm) {
  EXPECT_EQ(ParseUtcSeconds("1970-01-01 00:00:00"), 0);
  EXPECT_EQ(ParseUtcSeconds("2000-02-29 00:00:00"), 951'782'400'000);
  EXPECT_EQ(ParseUtcSeconds("2026-09-21 14:15:23"), 1'790'000'123'000);
  // Some of these have the right length of 19 and still must fail: the leading blank with a short
  // second, and "+026", which a lenient number parser would accept. 1900 is no leap year, and
  // times before 1970 are refused.
  for (const char* bad : {"", "2026-09-21", "2026-09-21T14:15:23", "2026-09-21 14:15:23Z", " 2026-09-21 14:15:2",
                          "2026-13-01 00:00:00", "2026-00-01 00:00:00", "2026-02-29 00:00:00", "1900-02-29 00:00:00",
                          "2026-04-31 00:00:00", "2026-01-01 24:00:00", "2026-01-01 00:60:00", "2026-01-01 00:00:60",
                          "2026-01-0a 00:00:00", "2026/01/01 00:00:00", "+026-01-01 00:00:00", "1969-12-31 23:59:59"}) {
    EXPECT_EQ(ParseUtcSeconds(bad), std::nullopt) << bad;
  }
}

// The form the commands take on their command line: what UtcTime writes,
// with or without the milliseconds.
TEST(ParseUtcTime, TakesTheWrittenFormWithOrWithoutMilliseconds) {
  EXPECT_EQ(ParseUtcTime("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(ParseUtcTime("2026-09-21T14:15:23Z"), 1'790'000'123'000);
  EXPECT_EQ(ParseUtcTime("2026-09-21T14:15:23.045Z"), 1'790'000'123'045);
  // The last value is the final millisecond of the year 9999, the end of the four-digit years.
  for (const std::int64_t ms : {std::int64_t{0}, std::int64_t{1'790'000'123'999}, std::int64_t{253'402'300'799'999}}) {
    EXPECT_EQ(ParseUtcTime(UtcTime(ms)), ms) << UtcTime(ms);
  }
  // A fraction needs a dot and exactly three digits, T and Z must be capitals, and an offset is
  // not taken in place of Z.
  for (const char* bad :
       {"", "Z", "2026-09-21T14:15:23", "2026-09-21 14:15:23Z", "2026-09-21T14:15:23.5Z", "2026-09-21T14:15:23.0451Z",
        "2026-09-21T14:15:23,045Z", "2026-09-21T14:15:23.04aZ", "2026-09-21T14:15:23.Z", "2026-09-21t14:15:23Z",
        "2026-09-21T14:15:23z", "2026-02-30T00:00:00Z", "2026-09-21T24:00:00Z", "1969-12-31T23:59:59.999Z",
        "2026-09-21T14:15:23+00:00", "2026-09-21"}) {
    EXPECT_EQ(ParseUtcTime(bad), std::nullopt) << bad;
  }
}

// Every day of four centuries through text and back.
TEST(UtcTime, DaysRoundTrip) {
  // 400 years hold 400 * 365 + 97 = 146097 days, after which the calendar repeats, so each kind of
  // month and leap year is met.
  for (std::int64_t day = 0; day < 146097; day += 1) {
    const std::int64_t ms = day * 86'400'000 + 45'296'000;  // 12:34:56
    const std::string text = UtcTime(ms);
    // The first 19 characters are the date and time without ".000Z". Position 10 holds the T,
    // which ParseUtcSeconds wants as a blank.
    std::string plain = text.substr(0, 19);
    plain[10] = ' ';
    ASSERT_EQ(ParseUtcSeconds(plain), ms) << text;
  }
}

}  // namespace
}  // namespace qelta
