/*
 * Checks how fetched pages enter an archive and how fetch marks are remembered between runs.
 * ArchivePage stores a page's beacons in the archive and adds its counts to a FetchTotals that the
 * caller carries from page to page. RecordFetchMark and LastFetchMark keep a time per FetchSubject
 * in the same archive, where marks show up among the logs.
 */
#include "network/fetch/page_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixtures.h"

namespace qelta::network {
namespace {

constexpr std::int64_t Noon = 1'772'366'400'000;  // 2026-03-01T12:00:00Z

FetchedFrame Frame(const framegen::Bytes& bytes, std::int64_t ms) { return {bytes, ms, "N0CALL-JO65"}; }

// Pages built with the same address and the default digest stand for the same answer; another
// digest stands for a changed one.
FetchedPage Page(const std::string& url, std::vector<FetchedFrame> frames, std::uint64_t digest = 1) {
  return {url, 100, digest, std::move(frames)};
}

TEST(PageArchive, CountsEachPageOnceAndKeepsNoEmptyPage) {
  testing::TempDir dir;
  archive::Archive archive(dir.File("a.sqlite"));
  // A valid beacon padded to FrameBuf::Size bytes, which already counts as too long, so it is
  // tallied under its verdict and not as a beacon.
  const auto longFrame = [] {
    framegen::Bytes frame = testing::Beacon(3);
    frame.resize(static_cast<std::size_t>(FrameBuf::Size), 0x55);
    return frame;
  }();
  // Three of the four frames are beacons, and the last repeats the first at another time. The
  // first pass adds 2 and knows 1, the second knows all 3: 2 added and 4 known in total.
  const FetchedPage first = Page("http://h/p1", {Frame(testing::Beacon(1), Noon), Frame(testing::Beacon(2), Noon + 5),
                                                 Frame(longFrame, Noon + 9), Frame(testing::Beacon(1), Noon + 2)});
  FetchTotals totals;
  ArchivePage(archive, first, totals);
  ArchivePage(archive, first, totals);                       // the same answer again
  ArchivePage(archive, Page("http://h/p1", {}, 2), totals);  // an empty one
  EXPECT_EQ(totals.pages, 3u);
  EXPECT_EQ(totals.frames, 8u);
  EXPECT_EQ(totals.add.beacons, 6u);
  EXPECT_EQ(totals.add.added, 2u);
  EXPECT_EQ(totals.add.known, 4u);
  EXPECT_EQ(totals.byVerdict[static_cast<std::size_t>(FrameVerdict::TooLong)], 2u);
  EXPECT_EQ(totals.newestMs, Noon + 9);  // of every frame, beacon or not
  const auto logs = archive.Logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].path, "http://h/p1");
  EXPECT_EQ(logs[0].kind, archive::SourceKind::NetworkExport);
  // The repeated beacon has its own reception because its time differs, while archiving the page
  // again adds none.
  EXPECT_EQ(archive.Stats().receptions, 3);
}

// Each frame's observer is its reception's station; a frame naming none is
// the page's, as an export's lines are the file's.
TEST(PageArchive, EachReceptionNamesItsObserver) {
  testing::TempDir dir;
  archive::Archive archive(dir.File("a.sqlite"));
  FetchTotals totals;
  ArchivePage(archive,
              Page("http://h/p1", {{testing::Beacon(1), Noon, "DL1AB-JO62"},
                                   {testing::Beacon(2), Noon + 5, ""},
                                   {testing::Beacon(1), Noon + 9, "JA1XY-PM95"}}),
              totals);
  std::vector<std::string> sources;
  // Receptions come in time order, so the sources line up with the frames above. The beacon heard
  // twice keeps a separate station for both times.
  archive.ForEachReceptionByTime({}, [&](const archive::SourcedReception& r) { sources.push_back(r.source); });
  EXPECT_EQ(sources, (std::vector<std::string>{"DL1AB-JO62", "http://h/p1", "JA1XY-PM95"}));
}

TEST(PageArchive, KeepsOneMarkPerServerAndSatellite) {
  testing::TempDir dir;
  archive::Archive archive(dir.File("a.sqlite"));
  // One satellite number and one server address are prefixes of another, so a lookup that matched
  // only the start of a key would mix up these marks.
  const FetchSubject a1{"http://h", "1"}, a12{"http://h", "12"}, b1{"http://h2", "1"};
  EXPECT_EQ(LastFetchMark(archive, a1), std::nullopt);
  RecordFetchMark(archive, a1, Noon);
  RecordFetchMark(archive, a12, Noon + 1000);
  RecordFetchMark(archive, b1, Noon + 2000);
  EXPECT_EQ(LastFetchMark(archive, a1), Noon);
  EXPECT_EQ(LastFetchMark(archive, a12), Noon + 1000);
  EXPECT_EQ(LastFetchMark(archive, b1), Noon + 2000);
  RecordFetchMark(archive, a1, Noon + 60'000);
  RecordFetchMark(archive, a1, Noon + 60'000);  // the same mark is kept once
  // It is still stored as a log, so LastFetchMark has to go by the latest time and not by the last
  // one written.
  RecordFetchMark(archive, a1, Noon - 60'000);  // an older one does not go back
  EXPECT_EQ(LastFetchMark(archive, a1), Noon + 60'000);
  EXPECT_EQ(archive.Logs().size(), 5u);  // the marks of a1, a12, b1, and two more of a1
}

}  // namespace
}  // namespace qelta::network
