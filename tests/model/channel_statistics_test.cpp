#include "model/channel_statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace qelta {
namespace {

TelemetryRecord Record(double ch0, double ch17, double ch38) {
  TelemetryRecord r;
  r.Value[0] = ch0;
  r.Value[17] = ch17;
  r.Value[38] = ch38;
  return r;
}

TEST(ChannelStatistics, MinimumMaximumMeanAndTheFirstRecordsHoldingThem) {
  // Worked by hand: channel 17 over 2.5, -1.25, 7, -1.25 has its minimum
  // first at record 2, its maximum at 3 and the mean 7 / 4 = 1.75.
  const std::vector<TelemetryRecord> records = {Record(3, 2.5, 10), Record(3, -1.25, 10), Record(1, 7, 10),
                                                Record(5, -1.25, 10)};
  const LoadStatistics stats = ComputeStatistics(records);
  EXPECT_EQ(stats.records, 4u);
  const ChannelStatistics& c17 = stats.channels[17];
  EXPECT_EQ(c17.minimum, -1.25);
  EXPECT_EQ(c17.minimumRecord, 2u);
  EXPECT_EQ(c17.maximum, 7);
  EXPECT_EQ(c17.maximumRecord, 3u);
  EXPECT_DOUBLE_EQ(c17.mean, 1.75);
  const ChannelStatistics& c0 = stats.channels[0];
  EXPECT_EQ(c0.minimumRecord, 3u);
  EXPECT_EQ(c0.maximumRecord, 4u);
  EXPECT_DOUBLE_EQ(c0.mean, 3);
  // A constant channel stands at its extremes from the first record on.
  const ChannelStatistics& c38 = stats.channels[38];
  EXPECT_EQ(c38.minimum, 10);
  EXPECT_EQ(c38.maximum, 10);
  EXPECT_EQ(c38.minimumRecord, 1u);
  EXPECT_EQ(c38.maximumRecord, 1u);
  EXPECT_EQ(stats.channels[5].maximum, 0);  // channels left at zero
}

TEST(ChannelStatistics, NoRecordsGiveNoRecordNumbers) {
  const LoadStatistics stats = ComputeStatistics({});
  EXPECT_EQ(stats.records, 0u);
  EXPECT_EQ(stats.channels[17].minimumRecord, 0u);
  EXPECT_EQ(stats.channels[17].maximumRecord, 0u);
}

}  // namespace
}  // namespace qelta
