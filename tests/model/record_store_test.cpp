/*
 * Checks that a RecordStore pairs optional reception times with its records, also when the first
 * time arrives after records without one.
 */
#include <gtest/gtest.h>

#include "model/record_store.h"

namespace qelta {
namespace {

TEST(RecordStore, ReceptionTimesStayWithTheirRecordsAndCostNothingWithout) {
  RecordStore store;
  TelemetryRecord record{};
  store.Add(record);
  store.Add(record);
  EXPECT_FALSE(store.HasReceptionTimes());
  EXPECT_EQ(store.ReceivedMs(1), std::nullopt);

  store.Add(record, 1765670400000);
  store.Add(record);
  store.Add(record, 0);  // 1970 itself is a time, not "unknown"
  EXPECT_TRUE(store.HasReceptionTimes());
  const std::optional<std::int64_t> expected[] = {std::nullopt, std::nullopt, 1765670400000, std::nullopt, 0};
  // Record numbers start at 1, so 6 is past the end and gives nullopt.
  for (std::size_t n = 1; n <= 5; ++n) EXPECT_EQ(store.ReceivedMs(n), expected[n - 1]) << n;
  EXPECT_EQ(store.ReceivedMs(6), std::nullopt);

  RecordStore other;
  // Swap must carry the times along with the records, leaving store without any.
  other.Swap(store);
  EXPECT_EQ(other.ReceivedMs(3), 1765670400000);
  EXPECT_FALSE(store.HasReceptionTimes());
  other.Clear();
  EXPECT_FALSE(other.HasReceptionTimes());
}

}  // namespace
}  // namespace qelta
