// Archives damaged by hand, in ways no program of ours writes: every way in
// (totals, beacons, receptions, trends, log paths, adds of new and known
// beacons) either reads what is still there or says where the archive is
// damaged. None crashes, reads out of bounds or makes room for a damaged
// count.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

std::string Range(std::uint64_t count, std::int64_t first, std::int64_t last) {
  return std::to_string(count) + (count == 0 ? "" : " (" + std::to_string(first) + ".." + std::to_string(last) + ")");
}

// What each way in gives: the numbers read, or the error's message. A
// QeltaError is an answer, anything else fails.
std::string UseEveryWayIn(const TempDir& dir, const std::string& path) {
  // Known beacons of the full block heard earlier, and new ones.
  std::vector<std::pair<std::int64_t, int>> again{{1'000, 7}, {2'000, 4000}, {3'000, 6000}};
  testing::WriteFile(dir.File("again.kss"), testing::DatedLogOf(again));
  const std::vector<std::pair<const char*, std::function<std::string(Archive&)>>> ways = {
      {"stats",
       [](Archive& a) {
         const ArchiveStats s = a.Stats();
         return std::to_string(s.beacons) + "/" + std::to_string(s.receptions) + "/" + std::to_string(s.logs);
       }},
      {"beacons",
       [](Archive& a) {
         std::uint64_t count = 0;
         std::int64_t first = 0, last = 0;
         a.ForEachBeacon([&](const ArchivedBeacon& b) {
           (void)b.telemetry[0];
           if (count++ == 0) first = b.id;
           last = b.id;
         });
         return Range(count, first, last);
       }},
      {"receptions",
       [](Archive& a) {
         std::uint64_t count = 0;
         std::int64_t first = 0, last = 0;
         a.ForEachReception([&](const ArchivedReception& r) {
           if (count++ == 0) first = r.beaconId;
           last = r.beaconId;
         });
         return Range(count, first, last);
       }},
      {"trends",
       [](Archive& a) {
         return std::to_string(ReadTrends(a, std::vector<int>{3, 12}).Size());
       }},
      {"logs",
       [](Archive& a) {
         const auto paths = a.LogPaths();
         return std::to_string(std::count_if(paths.begin(), paths.end(), [](const auto& p) { return !p.empty(); }));
       }},
      {"add",
       [&](Archive& a) {
         const AddReport r = a.AddLog(dir.File("again.kss"));
         return "+" + std::to_string(r.added) + " =" + std::to_string(r.known);
       }},
  };
  std::string outcome;
  for (const auto& [name, use] : ways) {
    outcome += std::string(outcome.empty() ? "" : "; ") + name + " ";
    try {
      Archive archive(path);
      outcome += use(archive);
    } catch (const QeltaError& error) {
      std::string message = error.what();
      // The archive's path differs from run to run.
      for (auto at = message.find(path); at != std::string::npos; at = message.find(path)) {
        message.replace(at, path.size(), "ARCHIVE");
      }
      outcome += "error " + message;
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
  }
  return outcome;
}

// What the archive MakeArchive makes gives, intact: 5010 beacons, 5021
// receptions in 2 logs; the add finds beacons 7 and 4000 known and 6000 new.
const std::string Intact =
    "stats 5010/5021/2; beacons 5010 (1..5010); receptions 5021 (1..5010); trends 5010; logs 2; add +1 =2";

// Damaged beacon blocks: the totals are still read (the beacon count from
// the last block's numbers, as they stand), while every way that reads the
// beacons themselves names the first block it could not use.
std::string BeaconsDamaged(const std::string& beacons, const std::string& from) {
  const std::string error = "error 'ARCHIVE': damaged archive (the beacons from " + from + ")";
  return "stats " + beacons + "/5021/2; beacons " + error + "; receptions 5021 (1..5010); trends " + error +
         "; logs 2; add " + error;
}

// Damaged reception blocks: only reading the receptions says so.
std::string ReceptionsDamaged(const std::string& receptions) {
  return "stats 5010/" + receptions +
         "/2; beacons 5010 (1..5010); receptions error 'ARCHIVE': damaged archive (the receptions of block 1); "
         "trends 5010; logs 2; add +1 =2";
}

struct Damage {
  const char* sql;
  std::string outcome;
};

TEST(DamagedArchive, EveryWayInWorksOrSaysSo) {
  const Damage damages[] = {
      {"", Intact},
      {"UPDATE beacon_blocks SET count = 0", BeaconsDamaged("4096", "1")},
      {"UPDATE beacon_blocks SET count = -1", BeaconsDamaged("4095", "1")},
      {"UPDATE beacon_blocks SET count = 4097", BeaconsDamaged("8192", "1")},
      {"UPDATE beacon_blocks SET count = 9223372036854775807", BeaconsDamaged("8192", "1")},
      {"UPDATE beacon_blocks SET received_ms = x'01'", BeaconsDamaged("5010", "1")},
      // A log id no file has: the beacons still read, with that id.
      {"UPDATE beacon_blocks SET log_id = x'FFFFFFFF' || substr(log_id, 5)", Intact},
      {"UPDATE beacon_blocks SET sat_time = x''", BeaconsDamaged("5010", "1")},
      {"UPDATE beacon_blocks SET telemetry = 'text'", BeaconsDamaged("5010", "1")},
      {"UPDATE beacon_blocks SET first_id = first_id + 1", BeaconsDamaged("5011", "2")},
      {"UPDATE beacon_blocks SET first_id = -first_id", BeaconsDamaged("4094", "-4097")},
      {"DELETE FROM beacon_blocks WHERE first_id = 1", BeaconsDamaged("4096", "4097")},
      {"UPDATE reception_blocks SET count = 4097", ReceptionsDamaged("12291")},
      {"UPDATE reception_blocks SET count = count - 1", ReceptionsDamaged("5018")},
      {"UPDATE reception_blocks SET beacon_id = x'00'", ReceptionsDamaged("5021")},
      // Beacon ids of the right length but all zero read as beacon 0.
      {"UPDATE reception_blocks SET beacon_id = zeroblob(length(beacon_id))",
       "stats 5010/5021/2; beacons 5010 (1..5010); receptions 5021 (0..0); trends 5010; logs 2; add +1 =2"},
      {"UPDATE reception_blocks SET log_id = 9223372036854775807", Intact},
      {"UPDATE reception_blocks SET first_ms = 'x', last_ms = NULL", Intact},
      // Without the logs table's rows the beacons are still all there.
      {"DELETE FROM logs",
       "stats 5010/5021/0; beacons 5010 (1..5010); receptions 5021 (1..5010); trends 5010; logs 0; add +1 =2"},
      {"UPDATE logs SET id = -id",
       "stats 5010/5021/2; beacons 5010 (1..5010); receptions 5021 (1..5010); trends 5010; logs 0; add +1 =2"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.sql);
    const TempDir dir;
    const std::string path = dir.File("archive.sqlite");
    MakeArchive(dir, path);
    if (*damage.sql) Archive(path).Db().Execute(damage.sql);
    EXPECT_EQ(UseEveryWayIn(dir, path), damage.outcome);
  }
}

}  // namespace
}  // namespace qelta::archive
