/*
 * Checks ReadTrends from two sides: a five-reception archive with every expected value written
 * out, then larger archives compared with what ForEachBeacon gives after each kind of add. The
 * table's columns run in parallel, so index i is the same beacon in order, satTime, receivedMs,
 * logId and each values[c], while logPaths is indexed by log id instead. The first test also takes
 * the table through AxisValues and series::OrderByX, the way to a plotting order.
 */
#include "archive/channel_trend.h"
#include "series/series.h"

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
  // Beacon 3 comes first and gets id 1, beacon 1 gets id 2; beacon 2, new in the export, gets id
  // 3. Archive order thus differs from satellite time order.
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
  // Channel 3 is the satellite time itself, so its column repeats satTime.
  EXPECT_EQ(table.values[0], (std::vector<double>{30, 10, 20}));
  // Beacon 1's earliest reception comes from the second export line.
  EXPECT_EQ(table.receivedMs, (std::vector<std::int64_t>{NoTime, 1'772'366'401'000, 1'772'366'405'000}));
  // Beacon 1 keeps log 1, which brought it first, though its reception time comes from log 2.
  EXPECT_EQ(table.logId, (std::vector<std::int32_t>{1, 1, 2}));
  EXPECT_EQ(table.logPaths[1], std::filesystem::canonical(dir.File("a.kss")).string());
  EXPECT_EQ(table.logPaths[2], std::filesystem::canonical(dir.File("net.txt")).string());
  // Beacon n has satellite time 10 n, so 30 leads back to beacon 3.
  for (std::size_t i = 0; i < 3; ++i) {
    const int n = static_cast<int>(table.satTime[i] / 10);
    EXPECT_EQ(table.values[1][i], testing::RecordOf(testing::Beacon(n)).Value[12]) << n;
  }

  // A beacon without a time becomes NaN on this axis, and OrderByX leaves it out: row 0 is missing
  // from the order.
  const auto xs = AxisValues(table, TrendAxis::ReceptionTime);
  EXPECT_TRUE(std::isnan(xs[0]));
  EXPECT_EQ(series::OrderByX(xs), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(series::OrderByX(AxisValues(table, TrendAxis::SatelliteTime)), (std::vector<std::uint32_t>{1, 2, 0}));
  EXPECT_EQ(series::OrderByX(AxisValues(table, TrendAxis::ArchiveOrder)), (std::vector<std::uint32_t>{0, 1, 2}));
}

}  // namespace
}  // namespace qelta::archive

namespace qelta::archive {
namespace {

// Every column of the table against the beacons' rows, decoded one by one.
void ExpectTableIsTheRows(Archive& archive) {
  // Out of channel order, so values[c] must follow the request.
  const int channels[] = {38, 0, 17};
  const TrendTable table = ReadTrends(archive, channels);
  std::size_t i = 0;
  archive.ForEachBeacon([&](const ArchivedBeacon& beacon) {
    // A failed ASSERT leaves only the lambda, and the scan goes on; this check keeps later calls
    // from indexing past the table's end.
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
  // Catches rows in the table beyond the last beacon.
  EXPECT_EQ(i, table.Size());
}

// The table is the beacons' rows across adds: a second log with new and
// known beacons, an earlier reception of an archived beacon, a copy whose
// every beacon is known.
TEST(ReadTrends, IsTheBeaconsRowsAcrossAdds) {
  const TempDir dir;
  // Enough beacons for full blocks of 4096 and a part-filled one, which the next log's new beacons
  // continue.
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
  // Ids run from 1, so beacon 5000 is row 4999. With no channels asked for, the other columns are
  // still filled.
  EXPECT_EQ(ReadTrends(archive, {}).receivedMs[4999], 1000);

  const std::string copy = dir.File("copy.kss");
  std::filesystem::copy_file(dir.File("long.kss"), copy);
  EXPECT_EQ(archive.AddLog(copy).added, 0u);

  // A log id no program of ours makes names no log, and costs no memory.
  archive.Db().Execute(
      "INSERT INTO logs (id, kind, path, size, mtime_ns, added_ms) VALUES (-5, 0, 'a', 1, 1, 0),"
      " (1099511627776, 0, 'b', 1, 1, 0)");
  // Slot 0 and logs 1 to 4, the copy included; sizing by the largest id would take 2^40 slots.
  EXPECT_EQ(ReadTrends(archive, {}).logPaths.size(), 5u);
}

}  // namespace
}  // namespace qelta::archive
