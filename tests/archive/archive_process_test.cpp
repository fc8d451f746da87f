// The archive under several programs: killed in the middle of an add, and
// two writers at once, on each engine. Real processes, since locks and
// recovery are the operating system's and the engine's business between
// processes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "archive/archive.h"
#include "archive/open_archive.h"
#include "archive_engines.h"
#include "archive_fixtures.h"

namespace qelta::archive {
namespace {

using testing::TempDir;
using Telemetry = std::string;  // the bytes, compared and ordered as text

struct TestLog {
  std::string path;
  std::vector<Telemetry> beacons;  // the telemetry of each beacon, in log order
};

TestLog MakeLog(const TempDir& dir, const std::string& name, std::uint64_t seed, std::uint64_t beacons) {
  TestLog log{dir.File(name), {}};
  for (const auto& frame :
       testing::WriteGeneratedLog(log.path, {.beacons = beacons, .othersRatio = 0.5, .seed = seed})) {
    log.beacons.emplace_back(frame.begin() + TelemetryOffset, frame.begin() + TelemetryOffset + TelemetrySize);
  }
  return log;
}

TestLog CopyLog(const TestLog& log, const std::string& path) {
  std::filesystem::copy_file(log.path, path);
  return {path, log.beacons};
}

// A child process that adds the logs in order and exits 0, or 1 on an error.
pid_t StartAdding(const std::string& archivePath, const std::vector<TestLog>& logs) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      Archive archive = OpenArchive(archivePath);
      for (const auto& log : logs) archive.AddLog(log.path);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "adding: %s\n", error.what());  // for the test's log
      status = 1;
    }
    ::_exit(status);
  }
  return pid;
}

// A child process that removes the log and adds it again, the given number
// of times, and exits 0, or 1 on an error.
pid_t StartRemovingAndAdding(const std::string& archivePath, const TestLog& log, int times) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      Archive archive = OpenArchive(archivePath);
      for (int i = 0; i < times; ++i) {
        archive.Remove(log.path);
        archive.AddLog(log.path);
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "removing and adding: %s\n", error.what());  // for the test's log
      status = 1;
    }
    ::_exit(status);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// What the archive holds: each archived log with its number of receptions,
// and the set of beacons.
struct Contents {
  std::map<std::string, std::int64_t> receptionsByLog;
  std::set<Telemetry> beacons;
  std::int64_t beaconRows = 0;
};

Contents Read(const std::string& archivePath) {
  Contents contents;
  Archive archive = OpenArchive(archivePath);
  const auto paths = archive.LogPaths();
  for (std::size_t id = 1; id < paths.size(); ++id) {
    if (!paths[id].empty()) contents.receptionsByLog[paths[id]] = 0;
  }
  archive.ForEachReception(
      [&](const ArchivedReception& r) { ++contents.receptionsByLog[paths.at(static_cast<std::size_t>(r.logId))]; });
  archive.ForEachBeacon([&](const ArchivedBeacon& beacon) {
    contents.beacons.emplace(beacon.telemetry.begin(), beacon.telemetry.end());
    ++contents.beaconRows;
  });
  return contents;
}

// The archive holds exactly some of the logs, each whole: all its
// receptions, and the beacons of those logs, each once.
void ExpectWholeLogs(const Contents& contents, const std::vector<TestLog>& logs, const std::string& context) {
  std::set<Telemetry> expected;
  for (const auto& log : logs) {
    const auto found = contents.receptionsByLog.find(std::filesystem::canonical(log.path).string());
    if (found == contents.receptionsByLog.end()) continue;
    EXPECT_EQ(found->second, static_cast<std::int64_t>(log.beacons.size())) << context << " " << log.path;
    expected.insert(log.beacons.begin(), log.beacons.end());
  }
  EXPECT_EQ(contents.beacons, expected) << context;
  EXPECT_EQ(contents.beaconRows, static_cast<std::int64_t>(expected.size())) << context;
}

class ArchiveProcesses : public ::testing::TestWithParam<testing::ArchiveEngine> {};

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveProcesses, ::testing::ValuesIn(testing::ArchiveEngines()),
                         [](const auto& info) { return testing::EngineName(info.param); });

TEST_P(ArchiveProcesses, AKillAtAnyMomentLeavesWholeLogsOnly) {
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(timing, GetParam(), dir.File("timing.sqlite"));
  std::vector<TestLog> logs = {MakeLog(dir, "a.kss", 21, 3000), MakeLog(dir, "b.kss", 22, 3000)};
  logs.push_back(CopyLog(logs[0], dir.File("a-copy.kss")));  // all duplicates
  logs.push_back(MakeLog(dir, "c.kss", 23, 3000));

  // How long an add of all four takes here, to spread the kills over it.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(WaitFor(StartAdding(timing.location, logs)), 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::mt19937_64 random(20260101);
  std::uniform_int_distribution<std::int64_t> moment(0, whole.count() * 11 / 10);
  // A server's database costs a moment to make: fewer rounds there.
  const int kills = GetParam() == testing::ArchiveEngine::Sqlite ? 40 : 12;
  for (int k = 0; k < kills; ++k) {
    // Each round from nothing, so that the kills spread over the making of
    // the archive and every one of the logs.
    QELTA_FRESH_ARCHIVE_OR_SKIP(round, GetParam(), dir.File("archive" + std::to_string(k) + ".sqlite"));
    const std::string& archivePath = round.location;
    const pid_t child = StartAdding(archivePath, logs);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    WaitFor(child);
    if (GetParam() == testing::ArchiveEngine::Sqlite && !std::filesystem::exists(archivePath)) continue;
    ExpectWholeLogs(Read(archivePath), logs, "kill " + std::to_string(k));
    if (k % 8 != 0) continue;
    // What a kill left is carried on from: the next add completes it.
    ASSERT_EQ(WaitFor(StartAdding(archivePath, logs)), 0);
    const Contents contents = Read(archivePath);
    EXPECT_EQ(contents.receptionsByLog.size(), logs.size());
    ExpectWholeLogs(contents, logs, "carried on after kill " + std::to_string(k));
  }
}

TEST_P(ArchiveProcesses, TwoWritersAtOnceLoseNothingAndDuplicateNothing) {
  const TempDir dir;
  const TestLog shared = MakeLog(dir, "shared.kss", 31, 4000);
  const std::vector<TestLog> first = {shared, MakeLog(dir, "first1.kss", 32, 4000),
                                      MakeLog(dir, "first2.kss", 33, 4000)};
  const std::vector<TestLog> second = {shared, MakeLog(dir, "second1.kss", 34, 4000),
                                       CopyLog(first[1], dir.File("first1-copy.kss"))};
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  const std::string& archivePath = where.location;
  const pid_t a = StartAdding(archivePath, first);
  const pid_t b = StartAdding(archivePath, second);
  EXPECT_EQ(WaitFor(a), 0);
  EXPECT_EQ(WaitFor(b), 0);

  std::vector<TestLog> all = first;
  all.insert(all.end(), second.begin() + 1, second.end());
  const Contents contents = Read(archivePath);
  EXPECT_EQ(contents.receptionsByLog.size(), 5u);  // the shared log once
  ExpectWholeLogs(contents, all, "two writers");
  EXPECT_EQ(testing::Listing(dir.Path()).find(".new-"), std::string::npos);
}

// A remove sets the ids back to number on from the largest left: beside a
// writer adding at the same time, it must neither hand out an id the
// writer holds nor lose any of the writer's rows.
TEST_P(ArchiveProcesses, ARemoveBesideAWriterLosesNothingAndDuplicatesNothing) {
  const TempDir dir;
  const TestLog again = MakeLog(dir, "again.kss", 41, 200);
  const std::vector<TestLog> adds = {MakeLog(dir, "add1.kss", 42, 4000), MakeLog(dir, "add2.kss", 43, 4000),
                                     MakeLog(dir, "add3.kss", 44, 4000), MakeLog(dir, "add4.kss", 45, 4000)};
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  const std::string& archivePath = where.location;
  ASSERT_EQ(WaitFor(StartAdding(archivePath, {again})), 0);
  const pid_t remover = StartRemovingAndAdding(archivePath, again, 30);
  const pid_t writer = StartAdding(archivePath, adds);
  EXPECT_EQ(WaitFor(writer), 0);
  EXPECT_EQ(WaitFor(remover), 0);

  std::vector<TestLog> all = adds;
  all.push_back(again);
  const Contents contents = Read(archivePath);
  EXPECT_EQ(contents.receptionsByLog.size(), all.size());
  ExpectWholeLogs(contents, all, "a remove beside a writer");
}

}  // namespace
}  // namespace qelta::archive
