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
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z", "19700101-000000Z"},
      {951'782'400'000, "2000-02-29T00:00:00.000Z", "20000229-000000Z"},  // leap day of a 400-year
      {4'107'542'399'999, "2100-02-28T23:59:59.999Z", "21000228-235959Z"},  // 2100 has no 29 February
      {4'107'542'400'000, "2100-03-01T00:00:00.000Z", "21000301-000000Z"},
      {1'797'208'496'789, "2026-12-14T00:34:56.789Z", "20261214-003456Z"},
      {253'402'300'800'000, "10000-01-01T00:00:00.000Z", "100000101-000000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UtcTime(c.ms), c.text) << c.ms;
    EXPECT_EQ(UtcFileStamp(c.ms), c.fileStamp) << c.ms;
  }
  EXPECT_LE(UtcTime(INT64_MAX).size(), MaxUtcTimeLength);
}

}  // namespace
}  // namespace qelta
