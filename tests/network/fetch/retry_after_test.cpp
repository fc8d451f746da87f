/*
 * Checks the reading of a Retry-After header as a wait in milliseconds, and of the HTTP dates it
 * may hold as milliseconds since 1970. The current time is passed in, so the expected waits don't
 * depend on the clock.
 */
#include "network/fetch/retry_after.h"

#include <gtest/gtest.h>

#include <optional>

namespace qelta::network {
namespace {

constexpr std::int64_t Nov6 = 784'111'777'000;  // 1994-11-06T08:49:37Z

TEST(RetryAfter, TakesSecondsAndEachFormOfHttpDate) {
  // No value means the text can't be used, while 0 means there is nothing left to wait for. A date
  // 30 s ahead of nowMs gives 30'000, and one 60 s behind gives 0, not a negative wait.
  const struct {
    const char* value;
    std::int64_t nowMs;
    std::optional<std::int64_t> waitMs;
  } cases[] = {
      {"120", 0, 120'000},
      {" 5\t", 0, 5'000},
      {"0", Nov6, 0},
      {"99999999999999999999999", 0, (std::int64_t{1} << 40) * 1000},  // capped, not overflowed
      {"Sun, 06 Nov 1994 08:49:37 GMT", Nov6 - 30'000, 30'000},
      {"Sunday, 06-Nov-94 08:49:37 GMT", Nov6 - 1'500, 1'500},
      {"Sun Nov  6 08:49:37 1994", Nov6 - 2'000, 2'000},
      {"Sun, 06 Nov 1994 08:49:37 GMT", Nov6 + 60'000, 0},  // already past
      {"-5", 0, std::nullopt},
      {"5s", 0, std::nullopt},
      {"1.5", 0, std::nullopt},
      {"", 0, std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", 0, std::nullopt},
      {"Sun, 31 Nov 1994 08:49:37 GMT", 0, std::nullopt},
      {"Sun, 06 Now 1994 08:49:37 GMT", 0, std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", 0, std::nullopt},
      {"tomorrow", 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RetryAfterMs(c.value, c.nowMs), c.waitMs) << c.value;
}

TEST(HttpDate, CountsLeapYearsAndTwoDigitYears) {
  EXPECT_EQ(ParseHttpDate("Thu, 29 Feb 2024 00:00:00 GMT"), 1'709'164'800'000);
  EXPECT_EQ(ParseHttpDate("Fri, 29 Feb 2023 00:00:00 GMT"), std::nullopt);
  EXPECT_EQ(ParseHttpDate("Tue, 29 Feb 2000 12:00:00 GMT"), 951'825'600'000);
  EXPECT_EQ(ParseHttpDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
  // Two-digit years 99 and 00 are read as 1999 and 2000, so these two times lie just one second
  // apart.
  EXPECT_EQ(ParseHttpDate("Friday, 31-Dec-99 23:59:59 GMT"), 946'684'799'000);
  EXPECT_EQ(ParseHttpDate("Saturday, 01-Jan-00 00:00:00 GMT"), 946'684'800'000);
  EXPECT_EQ(ParseHttpDate("Mon Dec 14 23:05:00 2026"), 1'797'289'500'000);
}

}  // namespace
}  // namespace qelta::network
