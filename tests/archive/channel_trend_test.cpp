#include "archive/channel_trend.h"

#include <gtest/gtest.h>

#include <cmath>

#include "archive/network_export.h"
#include "archive_fixtures.h"

namespace qelta::archive {
namespace {

using testing::TempDir;

TEST(ReadTrends, GivesEveryBeaconWithItsTimesOrderAndLog) {
  const TempDir dir;
  testing::WriteFile(dir.File("a.kss"), testing::LogOf({3, 1}));
  testing::WriteFile(dir.File("net.txt"), testing::ExportLine("2026-03-01 12:00:09", 1) +
                                             testing::ExportLine("2026-03-01 12:00:05", 2) +
                                             testing::ExportLine("2026-03-01 12:00:01", 1));
  Archive archive(dir.File("archive.sqlite"));
  archive.AddLog(dir.File("a.kss"));
  ImportNetworkExport(archive, dir.File("net.txt"));

  const int channels[] = {3, 12};
  const TrendTable table = ReadTrends(archive, channels);
  ASSERT_EQ(table.Size(), 3u);
  EXPECT_EQ(table.order, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(table.satTime, (std::vector<double>{30, 10, 20}));
  EXPECT_EQ(table.values[0], (std::vector<double>{30, 10, 20}));
  // Beacon 1's earliest reception comes from the second export line.
  EXPECT_EQ(table.receivedMs, (std::vector<std::int64_t>{NoTime, 1'772'366'401'000, 1'772'366'405'000}));
  EXPECT_EQ(table.logId, (std::vector<std::int32_t>{1, 1, 2}));
  EXPECT_EQ(table.logPaths[1], std::filesystem::canonical(dir.File("a.kss")).string());
  EXPECT_EQ(table.logPaths[2], std::filesystem::canonical(dir.File("net.txt")).string());
  for (std::size_t i = 0; i < 3; ++i) {
    const int n = static_cast<int>(table.satTime[i] / 10);
    EXPECT_EQ(table.values[1][i], testing::RecordOf(testing::Beacon(n)).Value[12]) << n;
  }

  const auto xs = AxisValues(table, TrendAxis::ReceptionTime);
  EXPECT_TRUE(std::isnan(xs[0]));
  EXPECT_EQ(SortedByX(xs), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(SortedByX(AxisValues(table, TrendAxis::SatelliteTime)), (std::vector<std::uint32_t>{1, 2, 0}));
  EXPECT_EQ(SortedByX(AxisValues(table, TrendAxis::ArchiveOrder)), (std::vector<std::uint32_t>{0, 1, 2}));
}

// A saw-tooth with one spike and one dip: thinning keeps both, keeps each
// column's ends, and stays within four points per column.
TEST(ThinForChart, KeepsEachColumnsEndsAndExtremes) {
  std::vector<double> xs, ys;
  for (int i = 0; i < 10000; ++i) {
    xs.push_back(i);
    ys.push_back(i % 7);
  }
  ys[4321] = 100;
  ys[8765] = -100;
  const auto sorted = SortedByX(xs);
  const auto points = ThinForChart(xs, ys, sorted, 0, 9999, 100);
  EXPECT_LE(points.size(), 400u);
  EXPECT_GE(points.size(), 200u);
  bool spike = false, dip = false;
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (k > 0) {
      EXPECT_LT(points[k - 1].x, points[k].x);
    }
    EXPECT_EQ(points[k].y, ys[points[k].index]);
    spike = spike || points[k].y == 100;
    dip = dip || points[k].y == -100;
  }
  EXPECT_TRUE(spike && dip);
  EXPECT_EQ(points.front().index, 0u);
  EXPECT_EQ(points.back().index, 9999u);
  // A narrow range is shown point by point.
  const auto close = ThinForChart(xs, ys, sorted, 10.5, 20, 100);
  ASSERT_EQ(close.size(), 10u);
  EXPECT_EQ(close.front().x, 11);
  EXPECT_TRUE(ThinForChart(xs, ys, sorted, 20000, 30000, 100).empty());
}

TEST(SummariseRange, MinimumMaximumAndMeanOfTheRangeOnly) {
  const std::vector<double> xs = {5, 1, 3, 2, 4, 6};
  const std::vector<double> ys = {50, -10, 30, 20, 40, 1000};
  const auto sorted = SortedByX(xs);
  const RangeSummary s = SummariseRange(xs, ys, sorted, 2, 5);
  EXPECT_EQ(s.count, 4u);
  EXPECT_EQ(s.min, 20);
  EXPECT_EQ(s.max, 50);
  EXPECT_EQ(s.mean, 35);
  EXPECT_EQ(SummariseRange(xs, ys, sorted, 7, 9).count, 0u);
}

}  // namespace
}  // namespace qelta::archive

namespace qelta::archive {
namespace {

// Enough beacons for several decoding blocks: every value where it belongs.
TEST(ReadTrends, ManyBeaconsDecodedInBlocksMatchOneByOne) {
  const TempDir dir;
  const auto frames = testing::WriteGeneratedLog(dir.File("long.kss"), {.beacons = 20000, .othersRatio = 0, .seed = 9});
  Archive archive(dir.File("archive.sqlite"));
  archive.AddLog(dir.File("long.kss"));
  const int channels[] = {38, 0, 17};
  const TrendTable table = ReadTrends(archive, channels);
  std::vector<std::array<double, 3>> expected;
  archive.ForEachBeacon([&](const ArchivedBeacon& beacon) {
    TelemetryRecord record;
    DecodeTelemetry(TelemetryFrame(beacon.telemetry), record);
    expected.push_back({record.Value[38], record.Value[0], record.Value[17]});
  });
  ASSERT_EQ(table.Size(), expected.size());
  ASSERT_GT(table.Size(), 19000u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(table.values[0][i], expected[i][0]) << i;
    ASSERT_EQ(table.values[1][i], expected[i][1]) << i;
    ASSERT_EQ(table.values[2][i], expected[i][2]) << i;
  }
}

}  // namespace
}  // namespace qelta::archive
