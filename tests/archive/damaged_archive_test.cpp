// Archives damaged by hand, in ways no program of ours writes: every way in
// (totals, beacons, receptions, trends, adds of new and known beacons)
// either works or says the archive is damaged. None crashes, reads out of
// bounds or makes room for a damaged count.

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/channel_trend.h"
#include "archive_fixtures.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

using testing::TempDir;

// Beacons 1 to 5000 (a full block and part of the next) undated, then
// 4990 to 5010 dated: receptions in two logs.
void MakeArchive(const TempDir& dir, const std::string& path) {
  std::vector<int> first(5000);
  std::iota(first.begin(), first.end(), 1);
  testing::WriteFile(dir.File("first.kss"), testing::LogOf(first));
  std::vector<std::pair<std::int64_t, int>> dated;
  for (int n = 4990; n <= 5010; ++n) dated.emplace_back(1'700'000'000'000 + n, n);
  testing::WriteFile(dir.File("dated.kss"), testing::DatedLogOf(dated));
  Archive archive(path);
  archive.AddLog(dir.File("first.kss"));
  archive.AddLog(dir.File("dated.kss"));
}

// Each way in, on its own; a QeltaError is an answer, anything else fails.
void UseEveryWayIn(const TempDir& dir, const std::string& path) {
  // Known beacons of the full block heard earlier, and new ones.
  std::vector<std::pair<std::int64_t, int>> again{{1'000, 7}, {2'000, 4000}, {3'000, 6000}};
  testing::WriteFile(dir.File("again.kss"), testing::DatedLogOf(again));
  const std::vector<std::pair<const char*, std::function<void(Archive&)>>> ways = {
      {"stats", [](Archive& a) { a.Stats(); }},
      {"beacons", [](Archive& a) { a.ForEachBeacon([](const ArchivedBeacon& b) { (void)b.telemetry[0]; }); }},
      {"receptions", [](Archive& a) { a.ForEachReception([](const ArchivedReception&) {}); }},
      {"trends", [](Archive& a) { ReadTrends(a, std::vector<int>{3, 12}); }},
      {"log paths", [](Archive& a) { a.LogPaths(); }},
      {"add", [&](Archive& a) { a.AddLog(dir.File("again.kss")); }},
  };
  for (const auto& [name, use] : ways) {
    try {
      Archive archive(path);
      use(archive);
    } catch (const QeltaError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
  }
}

TEST(DamagedArchive, EveryWayInWorksOrSaysSo) {
  const char* damages[] = {
      "UPDATE beacon_blocks SET count = 0",
      "UPDATE beacon_blocks SET count = -1",
      "UPDATE beacon_blocks SET count = 4097",
      "UPDATE beacon_blocks SET count = 9223372036854775807",
      "UPDATE beacon_blocks SET received_ms = x'01'",
      "UPDATE beacon_blocks SET log_id = x'FFFFFFFF' || substr(log_id, 5)",
      "UPDATE beacon_blocks SET sat_time = x''",
      "UPDATE beacon_blocks SET telemetry = 'text'",
      "UPDATE beacon_blocks SET first_id = first_id + 1",
      "UPDATE beacon_blocks SET first_id = -first_id",
      "DELETE FROM beacon_blocks WHERE first_id = 1",
      "UPDATE reception_blocks SET count = 4097",
      "UPDATE reception_blocks SET count = count - 1",
      "UPDATE reception_blocks SET beacon_id = x'00'",
      "UPDATE reception_blocks SET beacon_id = zeroblob(length(beacon_id))",
      "UPDATE reception_blocks SET log_id = 9223372036854775807",
      "UPDATE reception_blocks SET first_ms = 'x', last_ms = NULL",
      "DELETE FROM logs",
      "UPDATE logs SET id = -id",
  };
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    const TempDir dir;
    const std::string path = dir.File("archive.sqlite");
    MakeArchive(dir, path);
    Archive(path).Db().Execute(damage);
    UseEveryWayIn(dir, path);
  }
}

}  // namespace
}  // namespace qelta::archive
