#include "archive/channel_trend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "archive/network_export.h"
#include "archive_fixtures.h"
#include "model/error.h"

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

// Every column of the table against the beacons' rows, decoded one by one.
void ExpectTableIsTheRows(Archive& archive) {
  const int channels[] = {38, 0, 17};
  const TrendTable table = ReadTrends(archive, channels);
  std::size_t i = 0;
  archive.ForEachBeacon([&](const ArchivedBeacon& beacon) {
    ASSERT_LT(i, table.Size());
    TelemetryRecord record;
    DecodeTelemetry(TelemetryFrame(beacon.telemetry), record);
    ASSERT_EQ(table.order[i], beacon.id) << i;
    ASSERT_EQ(table.satTime[i], beacon.satTime) << i;
    ASSERT_EQ(table.receivedMs[i], beacon.receivedMs.value_or(NoTime)) << i;
    ASSERT_EQ(table.logId[i], beacon.logId) << i;
    for (std::size_t c = 0; c < 3; ++c) {
      ASSERT_EQ(table.values[c][i], record.Value[static_cast<std::size_t>(channels[c])]) << i << " " << c;
    }
    ++i;
  });
  EXPECT_EQ(i, table.Size());
}

// The table is the beacons' rows across adds: a second log with new and
// known beacons, an earlier reception of an archived beacon, a copy whose
// every beacon is known.
TEST(ReadTrends, IsTheBeaconsRowsAcrossAdds) {
  const TempDir dir;
  testing::WriteGeneratedLog(dir.File("long.kss"), {.beacons = 10000, .othersRatio = 0, .seed = 9});
  testing::WriteGeneratedLog(dir.File("more.kss"), {.beacons = 3000, .othersRatio = 0, .seed = 10});
  Archive archive(dir.File("archive.sqlite"));
  archive.AddLog(dir.File("long.kss"));
  const auto first = archive.Stats().beacons;
  ExpectTableIsTheRows(archive);

  const AddReport more = archive.AddLog(dir.File("more.kss"));
  EXPECT_EQ(archive.Stats().beacons, first + static_cast<std::int64_t>(more.added));
  ExpectTableIsTheRows(archive);

  // Beacon 5000 heard earlier by another station.
  std::vector<std::uint8_t> telemetry;
  archive.ForEachBeacon([&](const ArchivedBeacon& b) {
    if (b.id == 5000) telemetry.assign(b.telemetry.begin(), b.telemetry.end());
  });
  const auto frame = TelemetryFrame(telemetry);
  const AddReport earlier = archive.AddFile({dir.File("other.txt"), 1, 1, SourceKind::NetworkExport},
                                            [&](const Archive::ReceptionSink& sink) {
                                              sink({frame, 0, 1, std::int64_t{1000}});
                                            });
  EXPECT_EQ(earlier.known, 1u);
  ExpectTableIsTheRows(archive);
  EXPECT_EQ(ReadTrends(archive, {}).receivedMs[4999], 1000);

  const std::string copy = dir.File("copy.kss");
  std::filesystem::copy_file(dir.File("long.kss"), copy);
  EXPECT_EQ(archive.AddLog(copy).added, 0u);

  // A log id no program of ours makes names no log, and costs no memory.
  archive.Db().Execute(
      "INSERT INTO logs (id, kind, path, size, mtime_ns, added_ms) VALUES (-5, 0, 'a', 1, 1, 0),"
      " (1099511627776, 0, 'b', 1, 1, 0)");
  EXPECT_EQ(ReadTrends(archive, {}).logPaths.size(), 5u);
}

}  // namespace
}  // namespace qelta::archive
