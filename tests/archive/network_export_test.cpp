/*
 * Tries the reading of a network export, a text of time|hex lines, first on single lines and then
 * on a whole file imported into a fresh archive. In the import a malformed line is listed by its
 * number, while a readable frame is either counted under the verdict that refused it or archived
 * as a beacon. The archive is then read back to show which line each reception came from.
 */
#include "archive/network_export.h"

#include <gtest/gtest.h>

#include "archive_fixtures.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

using testing::ExportLine;
using testing::TempDir;

TEST(ParseExportLine, ReadsTimeAndFrameBehindPort0) {
  const auto line = ExportLine("2026-03-01 12:00:05", 4);
  const auto parsed = ParseExportLine(line.substr(0, line.size() - 1));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->receivedMs, 1'772'366'405'000);
  EXPECT_EQ(parsed->frame, testing::Beacon(4));  // the KISS command byte 0x00 first
  // Hex digits of either case and a trailing CR are taken. C0 and DB, which KISS would escape,
  // come through as plain bytes behind the added 0x00.
  EXPECT_EQ(ParseExportLine("2026-03-01 12:00:05|c0dB\r")->frame, (framegen::Bytes{0x00, 0xC0, 0xDB}));
}

TEST(ParseExportLine, RefusesMalformedLines) {
  // Nothing is trimmed or repaired: a space beside the frame, an odd digit or 30 February is
  // enough to refuse the line.
  for (const char* bad : {"", "2026-03-01 12:00:05", "2026-03-01 12:00:05|", "2026-03-01 12:00:05 A0B1",
                          "2026-03-01 12:00:05|A0B", "2026-03-01 12:00:05|A0G1", "2026-03-01 12:00:05| A0B1",
                          "2026-03-01 12:00:05|A0B1 ", "2026-02-30 12:00:05|A0B1", "26-03-01 12:00:05|A0B1",
                          "2026-03-01T12:00:05|A0B1", "2026-03-01 12:00:05Z|A0B1", "|A0B1"}) {
    EXPECT_FALSE(ParseExportLine(bad)) << bad;
  }
}

TEST(ImportNetworkExport, ArchivesBeaconsCountsOthersAndNamesMalformedLines) {
  const TempDir dir;
  const std::string other = "2026-03-01 12:00:02|" + std::string("86A240404040609C60868298986103F0414243\n");
  const std::string text = ExportLine("2026-03-01 12:00:01", 1) +                      // 1
                           "2026-03-01 12:00:01|00112\n" +                             // 2: odd hex
                           other +                                                     // 3: another station
                           "\n" +                                                      // 4: blank, not counted
                           ExportLine("2026-03-01 12:00:04", 2) +                      // 5
                           "2026-03-01 25:00:00|0011\n" +                              // 6: no such hour
                           ExportLine("2026-03-01 12:00:07", 1) +                      // 7: beacon 1 again
                           "2026-03-01 12:00:08|" + std::string(2 * 600, 'A') + "\n";  // 8: too long
  testing::WriteFile(dir.File("net.txt"), text);
  Archive archive(dir.File("archive.sqlite"));
  const ImportReport report = ImportNetworkExport(archive, dir.File("net.txt"));
  EXPECT_EQ(report.lines, 7u);
  EXPECT_EQ(report.malformedLines, (std::vector<std::uint64_t>{2, 6}));
  EXPECT_EQ(report.byVerdict[static_cast<std::size_t>(FrameVerdict::AnotherStation)], 1u);
  EXPECT_EQ(report.byVerdict[static_cast<std::size_t>(FrameVerdict::TooLong)], 1u);
  EXPECT_EQ(report.add.beacons, 3u);
  EXPECT_EQ(report.add.added, 2u);
  EXPECT_EQ(report.add.known, 1u);

  std::vector<std::string> receptions;
  archive.ForEachReception([&](const ArchivedReception& r) {
    // Beacon id, line number in the export and time; a missing time would show as -1.
    receptions.push_back(std::to_string(r.beaconId) + "@" + std::to_string(r.position) + "=" +
                         std::to_string(r.receivedMs.value_or(-1)));
  });
  EXPECT_EQ(receptions, (std::vector<std::string>{"1@1=1772366401000", "2@5=1772366404000", "1@7=1772366407000"}));

  // The same file again adds nothing and reports no lines.
  const ImportReport again = ImportNetworkExport(archive, dir.File("net.txt"));
  EXPECT_TRUE(again.add.alreadyArchived);
  EXPECT_TRUE(again.malformedLines.empty());
  EXPECT_EQ(archive.Stats().receptions, 3);
  EXPECT_THROW(ImportNetworkExport(archive, dir.File("missing.txt")), QeltaError);
}

}  // namespace
}  // namespace qelta::archive
