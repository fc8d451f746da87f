#include "format/utc_time.h"

#include <gtest/gtest.h>

namespace qelta {
namespace {

TEST(FormatUtcMillis, WritesIsoUtcWithMilliseconds) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1, "1970-01-01T00:00:00.001Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {951'782'400'000, "2000-02-29T00:00:00.000Z"},        // a leap day of a century divisible by 400
      {1'709'164'799'999, "2024-02-28T23:59:59.999Z"},
      {1'790'000'123'456, "2026-09-21T14:15:23.456Z"},
      {253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatUtcMillis(c.ms), c.text) << c.ms;
}

TEST(ParseUtcSeconds, TakesOnlyRealDatesInTheExactForm) {
  EXPECT_EQ(ParseUtcSeconds("1970-01-01 00:00:00"), 0);
  EXPECT_EQ(ParseUtcSeconds("2000-02-29 00:00:00"), 951'782'400'000);
  EXPECT_EQ(ParseUtcSeconds("2026-09-21 14:15:23"), 1'790'000'123'000);
  for (const char* bad : {"", "2026-09-21", "2026-09-21T14:15:23", "2026-09-21 14:15:23Z", " 2026-09-21 14:15:2",
                          "2026-13-01 00:00:00", "2026-00-01 00:00:00", "2026-02-29 00:00:00", "1900-02-29 00:00:00",
                          "2026-04-31 00:00:00", "2026-01-01 24:00:00", "2026-01-01 00:60:00", "2026-01-01 00:00:60",
                          "2026-01-0a 00:00:00", "2026/01/01 00:00:00", "+026-01-01 00:00:00"}) {
    EXPECT_EQ(ParseUtcSeconds(bad), std::nullopt) << bad;
  }
}

// Every day of four centuries through text and back.
TEST(UtcTime, DaysRoundTrip) {
  for (std::int64_t day = -146097; day < 2 * 146097; day += 1) {
    const std::int64_t ms = day * 86'400'000 + 45'296'000;  // 12:34:56
    const std::string text = FormatUtcMillis(ms);
    std::string plain = text.substr(0, 19);
    plain[10] = ' ';
    ASSERT_EQ(ParseUtcSeconds(plain), ms) << text;
  }
}

}  // namespace
}  // namespace qelta
