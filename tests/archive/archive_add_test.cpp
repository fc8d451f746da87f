#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "archive/archive.h"
#include "archive/open_archive.h"
#include "archive_engines.h"
#include "archive_fixtures.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

using testing::TempDir;

class ArchiveAddOn : public ::testing::TestWithParam<testing::ArchiveEngine> {};

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveAddOn, ::testing::ValuesIn(testing::ArchiveEngines()),
                         [](const auto& info) { return testing::EngineName(info.param); });

// Two programs' connections taking turns with overlapping logs: each sees
// the beacons the other added in between, so none is archived twice.
TEST_P(ArchiveAddOn, TwoConnectionsTakingTurnsShareTheirBeacons) {
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  const std::string path = where.location;
  Archive window = OpenArchive(path), command = OpenArchive(path);
  const struct {
    Archive* archive;
    std::vector<int> beacons;
    std::uint64_t added, known;
  } turns[] = {
      {&window, {1, 2}, 2, 0},  {&command, {2, 3}, 1, 1}, {&window, {3, 4, 1}, 1, 2},
      {&command, {4, 5}, 1, 1}, {&command, {5, 6}, 1, 1}, {&window, {6, 2}, 0, 2},
  };
  int n = 0;
  for (const auto& turn : turns) {
    const std::string log = dir.File("log" + std::to_string(++n) + ".kss");
    testing::WriteFile(log, testing::LogOf(turn.beacons));
    const AddReport report = turn.archive->AddLog(log);
    EXPECT_EQ(report.added, turn.added) << n;
    EXPECT_EQ(report.known, turn.known) << n;
  }
  EXPECT_EQ(OpenArchive(path).Stats().beacons, 6);
}

// A failure part way through a file leaves nothing of it, and the same
// beacons go in whole afterwards.
TEST_P(ArchiveAddOn, AFailureInsideAFileTakesAllOfItBack) {
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  Archive archive = OpenArchive(where.location);
  testing::WriteFile(dir.File("a.kss"), testing::LogOf({1}));
  archive.AddLog(dir.File("a.kss"));
  const auto two = testing::Beacon(2), three = testing::Beacon(3), one = testing::Beacon(1);
  const SourceFile file{dir.File("net.txt"), 10, 1, SourceKind::NetworkExport};
  EXPECT_THROW(archive.AddFile(file,
                               [&](const Archive::ReceptionSink& sink) {
                                 sink({two, 20, 1, 5});
                                 sink({one, 10, 2, 6});
                                 throw QeltaError("read error");
                               }),
               QeltaError);
  ArchiveStats stats = archive.Stats();
  EXPECT_EQ(stats.logs, 1);
  EXPECT_EQ(stats.beacons, 1);
  EXPECT_EQ(stats.receptions, 1);
  const AddReport report = archive.AddFile(file, [&](const Archive::ReceptionSink& sink) {
    sink({three, 30, 1, std::nullopt});
    sink({two, 20, 2, std::nullopt});
    sink({one, 10, 3, std::nullopt});
  });
  EXPECT_EQ(report.added, 2u);
  EXPECT_EQ(report.known, 1u);
  std::vector<double> satTimes;
  archive.ForEachBeacon([&](const ArchivedBeacon& b) { satTimes.push_back(b.satTime); });
  EXPECT_EQ(satTimes, (std::vector<double>{10, 30, 20}));
}

std::vector<int> Numbers(int from, int to) {
  std::vector<int> beacons;
  for (int n = from; n <= to; ++n) beacons.push_back(n);
  return beacons;
}

std::vector<int> Joined(std::vector<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A log whose beacons are archived in part: the new ones take the next ids
// in archive order, the ones archived before none at all, on every engine
// (SQLite numbers from the largest id; an insert a key turns away must not
// use up an id either), so that the two give the same exports.
TEST_P(ArchiveAddOn, BeaconsArchivedBeforeLeaveNoGapInTheIds) {
  std::vector<int> halfKnown;
  for (int n = 1; n <= 10; ++n) halfKnown.insert(halfKnown.end(), {n, 100 + n});
  const struct {
    const char* what;
    std::vector<std::vector<int>> logs;
  } cases[] = {
      {"mostly new, the archived ones between",
       {Numbers(1, 3), Joined({Numbers(10, 79), Numbers(1, 3), Numbers(80, 85)})}},
      {"new and archived in turn", {Numbers(1, 10), halfKnown}},
      {"mostly archived", {Numbers(1, 40), Joined({Numbers(1, 40), Numbers(200, 210)})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
    Archive archive = OpenArchive(where.location);
    int logs = 0;
    const auto add = [&](const std::vector<int>& beacons) {
      const std::string log = dir.File("log" + std::to_string(++logs) + ".kss");
      testing::WriteFile(log, testing::LogOf(beacons));
      archive.AddLog(log);
    };
    for (const auto& log : c.logs) add(log);
    add({1000});  // and the next add numbers on from there
    const std::int64_t beacons = archive.Stats().beacons;
    EXPECT_EQ(archive.Db().QueryInt("SELECT max(id) FROM beacons"), beacons);
    EXPECT_EQ(archive.Db().QueryInt("SELECT count(DISTINCT beacon_id) FROM beacon_values"), beacons);
    EXPECT_EQ(archive.Db().QueryInt("SELECT max(beacon_id) FROM beacon_values"), beacons);
  }
}

// A file name or station that is not UTF-8: SQLite keeps its bytes as they
// are; a PostgreSQL server's text cannot hold them, so that file alone is
// refused with a message naming it, and the others go in.
TEST_P(ArchiveAddOn, ANameOrStationThatIsNotUtf8IsKeptByteForByteOrRefusedByName) {
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  const bool server = GetParam() == testing::ArchiveEngine::PostgreSql;
  const std::string bad = dir.File("bad\xff\xfename.kss"), good = dir.File("good.kss"), more = dir.File("more.kss");
  testing::WriteFile(bad, testing::LogOf({1, 2}));
  testing::WriteFile(good, testing::LogOf({2, 3}));
  testing::WriteFile(more, testing::LogOf({4}));
  const std::string badStation = "JA1\xC3(";  // a lead byte without its continuation
  Archive archive = OpenArchive(where.location);
  const struct {
    std::string log;
    std::string station;
    std::string refused;  // the message, on the server only
  } adds[] = {
      {bad, "", "'" + bad + "': not UTF-8, which a PostgreSQL archive cannot hold"},
      {good, "JA1YXP-\xC3\xA9", ""},  // UTF-8 beyond ASCII is text like any other
      {more, badStation, "'" + badStation + "': not UTF-8, which a PostgreSQL archive cannot hold"},
  };
  std::vector<std::pair<std::string, std::string>> expected;
  for (const auto& add : adds) {
    SCOPED_TRACE(add.log);
    try {
      EXPECT_FALSE(archive.AddLog(add.log, nullptr, add.station).alreadyArchived);
      EXPECT_TRUE(!server || add.refused.empty()) << "archived";
      expected.emplace_back(add.log, add.station);
    } catch (const QeltaError& error) {
      EXPECT_TRUE(server) << error.what();
      EXPECT_EQ(std::string(error.what()), add.refused);
    }
  }
  std::vector<std::pair<std::string, std::string>> archived;
  for (const ArchivedLog& log : archive.Logs()) archived.emplace_back(log.path, log.station);
  EXPECT_EQ(archived, expected);
  // Each reception is named by its file's station, else by its file.
  std::multiset<std::string> sources, named;
  archive.ForEachReceptionByTime({}, [&](const SourcedReception& r) { sources.insert(r.source); });
  for (const auto& [log, station] : expected) {
    const std::size_t beacons = log == more ? 1 : 2;
    for (std::size_t i = 0; i < beacons; ++i) named.insert(station.empty() ? log : station);
  }
  EXPECT_EQ(sources, named);
  // Refused, the file goes in once its station is one the server can hold.
  if (server) {
    EXPECT_FALSE(archive.AddLog(more, nullptr, "JA1YXP").alreadyArchived);
  }
}

// A log is known by where it really is: through a link or another spelling
// of its path it is the same log.
TEST(ArchiveAdd, TheSameLogUnderAnotherPathIsAlreadyArchived) {
  const TempDir dir;
  std::filesystem::create_directories(dir.Path() / "logs");
  testing::WriteFile(dir.File("logs/a.kss"), testing::LogOf({1, 2}));
  std::filesystem::create_symlink(dir.File("logs/a.kss"), dir.File("link.kss"));
  Archive archive(dir.File("archive.sqlite"));
  EXPECT_FALSE(archive.AddLog(dir.File("logs/a.kss")).alreadyArchived);
  EXPECT_TRUE(archive.AddLog(dir.File("link.kss")).alreadyArchived);
  EXPECT_TRUE(archive.AddLog(dir.File("logs/../logs/./a.kss")).alreadyArchived);
  EXPECT_EQ(archive.LogPaths(),
            (std::vector<std::string>{"", std::filesystem::canonical(dir.File("logs/a.kss")).string()}));
}

}  // namespace
}  // namespace qelta::archive
