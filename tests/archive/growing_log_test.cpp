// A log still being written goes into the archive batch by batch, and the
// archive ends as if the finished log had been added once.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "archive/archive.h"
#include "archive/channel_trend.h"
#include "archive_fixtures.h"
#include "model/error.h"
#include "live/live_session.h"

namespace qelta::archive {
namespace {

using testing::TempDir;

// A beacon as the live session hands it over, kept until its batch.
struct Arrived {
  std::vector<std::uint8_t> frame;
  double satTime = 0;
  std::uint64_t offset = 0;
  std::optional<std::int64_t> receivedMs;
};

// A live pass on a log (recorded or followed) whose beacons the test hands
// to the archive in batches of its choosing.
class Pass {
 public:
  Pass(const LiveSessionOptions& options, Archive& archive)
      : m_archive(archive),
        m_session(options,
                  {[this](const LiveBeacon& b) {
                     m_arrived.push_back({{b.frame.begin(), b.frame.end()}, b.record.Value[3], b.offset, b.receivedMs});
                   },
                   {},
                   {}}) {}

  void Receive(std::span<const std::uint8_t> bytes, std::int64_t nowMs = 0) { m_session.Receive(bytes, nowMs); }
  void Receive(const std::string& bytes) {
    Receive({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  AddReport Batch() {
    const std::vector<Arrived> batch = std::exchange(m_arrived, {});
    return m_archive.AddToGrowingLog(m_log, DescribeFile(m_session.LogPath(), SourceKind::KissLog),
                                     [&](const Archive::ReceptionSink& sink) {
                                       for (const Arrived& a : batch)
                                         sink({a.frame, a.satTime, a.offset, a.receivedMs});
                                     });
  }
  void StartOver() {
    m_session.StartOver();
    m_arrived.clear();
    m_log.StartOver();
  }
  LiveSession& Session() { return m_session; }
  const GrowingLog& Log() const { return m_log; }

 private:
  Archive& m_archive;
  LiveSession m_session;
  GrowingLog m_log;
  std::vector<Arrived> m_arrived;
};

LiveSessionOptions Following(const std::string& log) {
  LiveSessionOptions options;
  options.followedLog = log;
  return options;
}

// Everything the archive holds, in its own order; a log by its path, size
// and time, as the user knows it.
std::string Dump(Archive& archive) {
  std::string out;
  auto logs = archive.Db().Prepare("SELECT path, size, mtime_ns, kind FROM logs ORDER BY id");
  while (logs->Step()) {
    out += logs->Text(0) + ";" + std::to_string(logs->Int(1)) + ";" + std::to_string(logs->Int(2)) + ";" +
           std::to_string(logs->Int(3)) + "\n";
  }
  const auto paths = archive.LogPaths();
  auto time = [](std::optional<std::int64_t> ms) { return ms ? std::to_string(*ms) : std::string("-"); };
  archive.ForEachBeacon([&](const ArchivedBeacon& b) {
    out += std::to_string(b.id) + ";";
    for (const std::uint8_t byte : b.telemetry) out += std::to_string(byte) + ".";
    out += ";" + std::to_string(b.satTime) + ";" + paths.at(static_cast<std::size_t>(b.logId)) + ";" +
           time(b.receivedMs) + "\n";
  });
  archive.ForEachReception([&](const ArchivedReception& r) {
    out += std::to_string(r.beaconId) + ";" + paths.at(static_cast<std::size_t>(r.logId)) + ";" +
           std::to_string(r.position) + ";" + time(r.receivedMs) + "\n";
  });
  return out;
}

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// A TNC's pass with awkward frames, recorded and archived in batches of
// every few pieces: the archive is the one the recorded log gives when
// added afterwards, receptions and times included, and that add then
// finds it archived.
TEST(GrowingLog, ALivePassInBatchesIsTheRecordedLogAddedAfterwards) {
  const TempDir dir;
  const auto sent = genlog::Generate({300, 1.5, 7, true}).bytes;
  Archive live(dir.File("live.sqlite"));
  testing::WriteFile(dir.File("earlier.kss"), testing::LogOf({1, 2}));
  live.AddLog(dir.File("earlier.kss"));  // beacons from before, none in common
  LiveSessionOptions options;
  options.recordFolder = dir.Path().string();
  options.startMs = 1'797'208'496'789;
  Pass pass(options, live);
  std::uint64_t added = 0;
  int pieces = 0;
  for (std::size_t at = 0, size = 1; at < sent.size(); at += size, size = size * 7 % 1499 + 1) {
    size = std::min(size, sent.size() - at);
    pass.Receive(std::span(sent).subspan(at, size), options.startMs + static_cast<std::int64_t>(at));
    if (++pieces % 5 == 0) added += pass.Batch().added;
  }
  pass.Session().Finish();
  added += pass.Batch().added;  // the last batch seals the finished file
  ASSERT_GT(pass.Session().Report().beacons, 250u);
  EXPECT_EQ(added, pass.Session().Report().beacons);

  Archive after(dir.File("after.sqlite"));
  after.AddLog(dir.File("earlier.kss"));
  EXPECT_EQ(after.AddLog(pass.Session().LogPath()).added, added);
  EXPECT_EQ(Dump(live), Dump(after));
  const AddReport again = live.AddLog(pass.Session().LogPath());
  EXPECT_TRUE(again.alreadyArchived);
  EXPECT_EQ(again.added, 0u);
  EXPECT_EQ(Dump(live), Dump(after));
}

// Following a log: archived before, then added by a command during the
// pass, the same file is one log whose receptions are each archived once.
TEST(GrowingLog, TheSameFileArchivedElsewhereIsNotCountedTwice) {
  const struct {
    const char* name;
    bool archivedBefore, addedDuringPass;
  } cases[] = {
      {"followed afresh", false, false},
      {"archived before it was followed", true, false},
      {"added by a command during the pass", false, true},
      {"both", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string log = dir.File("pass.kss");
    const std::string head = testing::DatedLogOf({{1000, 1}, {2000, 2}});
    const std::string middle = testing::DatedLogOf({{3000, 3}, {4000, 1}});
    const std::string tail = testing::DatedLogOf({{5000, 5}});
    testing::WriteFile(log, head);
    Archive archive(dir.File("archive.sqlite"));
    if (c.archivedBefore) archive.AddLog(log);
    Pass pass(Following(log), archive);
    pass.Receive(head);
    pass.Batch();
    Append(log, middle);
    if (c.addedDuringPass) Archive(dir.File("archive.sqlite")).AddLog(log);
    pass.Receive(middle);
    pass.Batch();
    Append(log, tail);
    pass.Receive(tail);
    pass.Session().Finish();
    pass.Batch();

    Archive once(dir.File("once.sqlite"));
    once.AddLog(log);
    const std::string expected = Dump(once);
    std::string got = Dump(archive);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(archive.AddLog(log).alreadyArchived);
    const ArchiveStats stats = archive.Stats();
    EXPECT_EQ(stats.logs, 1);
    EXPECT_EQ(stats.beacons, 4);
    EXPECT_EQ(stats.receptions, 5);
  }
}

// A command adds the followed log during the pass and the pass's row is
// merged into the command's: the first log of every beacon found in the
// pass moves.
TEST(GrowingLog, AMergedRowMovesItsBeaconsFirstLog) {
  const TempDir dir;
  const std::string log = dir.File("pass.kss");
  std::vector<int> first(4196);
  std::iota(first.begin(), first.end(), 1);
  const std::string head = testing::LogOf(first);
  const std::string middle = testing::LogOf({900000});
  testing::WriteFile(log, head);
  Archive archive(dir.File("archive.sqlite"));
  Pass pass(Following(log), archive);
  pass.Receive(head);
  pass.Batch();
  Append(log, middle);
  Archive(dir.File("archive.sqlite")).AddLog(log);
  pass.Receive(middle);
  pass.Session().Finish();
  pass.Batch();

  ASSERT_EQ(archive.Stats().logs, 1);
  const std::int64_t logId = archive.Db().QueryInt("SELECT id FROM logs");
  std::size_t i = 0;
  archive.ForEachBeacon([&](const ArchivedBeacon& beacon) {
    EXPECT_EQ(beacon.logId, logId) << beacon.id;
    ++i;
  });
  EXPECT_EQ(i, first.size() + 1);
  std::size_t receptions = 0;
  archive.ForEachReception([&](const ArchivedReception& r) {
    EXPECT_EQ(r.logId, logId);
    ++receptions;
  });
  EXPECT_EQ(receptions, first.size() + 1);
}

// A followed log cut back and written anew: what came before stays as a
// log of its own, the new content is another, and the finished file is
// archived.
TEST(GrowingLog, AFollowedLogThatStartsOverIsANewLog) {
  const TempDir dir;
  const std::string log = dir.File("pass.kss");
  const std::string first = testing::DatedLogOf({{1000, 1}, {2000, 2}});
  testing::WriteFile(log, first);
  Archive archive(dir.File("archive.sqlite"));
  Pass pass(Following(log), archive);
  pass.Receive(first);
  pass.Batch();
  const std::int64_t before = pass.Log().LogId();

  const std::string second = testing::DatedLogOf({{7000, 2}, {8000, 3}});
  testing::WriteFile(log, second);
  pass.StartOver();
  pass.Receive(second);
  pass.Session().Finish();
  EXPECT_EQ(pass.Batch().added, 1u);
  EXPECT_NE(pass.Log().LogId(), before);

  const ArchiveStats stats = archive.Stats();
  EXPECT_EQ(stats.logs, 2);
  EXPECT_EQ(stats.beacons, 3);
  EXPECT_EQ(stats.receptions, 4);
  EXPECT_TRUE(archive.AddLog(log).alreadyArchived);
  int receptionsBefore = 0;
  archive.ForEachReception([&](const ArchivedReception& r) { receptionsBefore += r.logId == before; });
  EXPECT_EQ(receptionsBefore, 2);
}

// A batch waits for another program's write and loses nothing; a batch
// that fails leaves the archive and the log as they were, and the same
// receptions go in with the next try.
TEST(GrowingLog, ABatchWaitsForOtherWritersAndAFailedOneIsTakenBack) {
  const TempDir dir;
  const std::string path = dir.File("archive.sqlite");
  Archive archive(path);
  Archive other(path);
  const std::string log = dir.File("pass.kss");
  const std::string bytes = testing::DatedLogOf({{1000, 1}, {2000, 2}, {3000, 3}});
  testing::WriteFile(log, bytes);
  Pass pass(Following(log), archive);
  pass.Receive(bytes);

  GrowingLog failing;
  const SourceFile file = DescribeFile(log, SourceKind::KissLog);
  const auto one = testing::Beacon(1);
  EXPECT_THROW(archive.AddToGrowingLog(failing, file,
                                       [&](const Archive::ReceptionSink& sink) {
                                         sink({one, 10, 1, 5});
                                         throw QeltaError("read error");
                                       }),
               QeltaError);
  EXPECT_EQ(failing.LogId(), 0);
  EXPECT_EQ(archive.Stats().logs, 0);

  other.Db().Execute("BEGIN IMMEDIATE");
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Db().Execute("COMMIT");
  });
  const auto start = std::chrono::steady_clock::now();
  const AddReport report = pass.Batch();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  holder.join();
  EXPECT_EQ(report.added, 3u);
  EXPECT_EQ(other.Stats().receptions, 3);
  EXPECT_TRUE(other.AddLog(log).alreadyArchived);
}

}  // namespace
}  // namespace qelta::archive
