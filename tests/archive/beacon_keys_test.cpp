// The archive's in-memory table of beacon keys: every id added under a key
// comes back as a candidate for it, through collisions, growth and a
// rebuild from the archive file.

#include "archive/beacon_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "archive/archive.h"
#include "archive_fixtures.h"

namespace qelta::archive {
namespace {

using testing::TempDir;

std::vector<std::int64_t> CandidatesOf(const BeaconKeys& keys, std::uint64_t key) {
  std::vector<std::int64_t> ids;
  keys.Candidates(key, ids);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<std::uint8_t> TelemetryOf(int n) {
  const auto frame = testing::Beacon(n);
  return {frame.begin() + TelemetryOffset, frame.begin() + TelemetryOffset + TelemetrySize};
}

// Keys that differ only above the slot bits land on one slot and probe on;
// a key given twice (two beacons, one hash) gives both ids.
TEST(BeaconKeys, CollidingKeysKeepEveryId) {
  BeaconKeys keys;
  const std::uint64_t sameSlot = std::uint64_t{1} << 40;
  keys.Add(5, 1);
  keys.Add(5, 2);
  keys.Add(5 + sameSlot, 3);
  keys.Add(6, 4);  // its slot is taken by the probing run before it
  EXPECT_EQ(CandidatesOf(keys, 5), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(CandidatesOf(keys, 5 + sameSlot), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(CandidatesOf(keys, 6), (std::vector<std::int64_t>{4}));
  EXPECT_EQ(CandidatesOf(keys, 7), (std::vector<std::int64_t>{}));
}

// Far more keys than the first table holds, many on the same low bits:
// after every growth each id is still found under its key, and only there.
TEST(BeaconKeys, GrowthKeepsEveryKey) {
  BeaconKeys keys;
  constexpr std::int64_t Count = 20'000;
  for (std::int64_t id = 1; id <= Count; ++id) keys.Add(static_cast<std::uint64_t>(id % 4000) << 20 | 7, id);
  for (std::int64_t k = 0; k < 4000; k += 97) {
    std::vector<std::int64_t> expected;
    for (std::int64_t id = k == 0 ? 4000 : k; id <= Count; id += 4000) expected.push_back(id);
    EXPECT_EQ(CandidatesOf(keys, static_cast<std::uint64_t>(k) << 20 | 7), expected) << "key " << k;
  }
  EXPECT_EQ(CandidatesOf(keys, 8), (std::vector<std::int64_t>{}));
}

// Refresh reads the archive's beacons; it reads again once another
// connection has written, and after Invalidate (a rolled-back add).
TEST(BeaconKeys, RebuiltFromTheArchive) {
  TempDir dir;
  const std::string path = dir.File("archive.sqlite");
  std::vector<int> beacons(3000);
  std::iota(beacons.begin(), beacons.end(), 1);
  testing::WriteFile(dir.File("first.kss"), testing::LogOf(beacons));
  Archive archive(path);
  archive.AddLog(dir.File("first.kss"));

  BeaconKeys keys;
  keys.Refresh(archive.Db());
  for (const int n : {1, 1500, 3000}) {
    EXPECT_EQ(CandidatesOf(keys, TelemetryKey(TelemetryOf(n))), (std::vector<std::int64_t>{n})) << "beacon " << n;
  }
  EXPECT_EQ(CandidatesOf(keys, TelemetryKey(TelemetryOf(3001))), (std::vector<std::int64_t>{}));

  // Another program adds beacon 3001: the next refresh sees it.
  testing::WriteFile(dir.File("second.kss"), testing::LogOf({3001}));
  Archive(path).AddLog(dir.File("second.kss"));
  keys.Refresh(archive.Db());
  EXPECT_EQ(CandidatesOf(keys, TelemetryKey(TelemetryOf(3001))), (std::vector<std::int64_t>{3001}));

  // An id added by hand and rolled back: after Invalidate it is gone.
  keys.Add(TelemetryKey(TelemetryOf(3002)), 3002);
  keys.Invalidate();
  keys.Refresh(archive.Db());
  EXPECT_EQ(CandidatesOf(keys, TelemetryKey(TelemetryOf(3002))), (std::vector<std::int64_t>{}));
  EXPECT_EQ(CandidatesOf(keys, TelemetryKey(TelemetryOf(2))), (std::vector<std::int64_t>{2}));
}

// 76 bytes: nine words and a tail of four, each of which must count.
TEST(BeaconKeys, KeyDependsOnEveryByte) {
  const std::vector<std::uint8_t> telemetry = TelemetryOf(1);
  const std::uint64_t key = TelemetryKey(telemetry);
  for (std::size_t i = 0; i < telemetry.size(); ++i) {
    std::vector<std::uint8_t> changed = telemetry;
    changed[i] ^= 1;
    EXPECT_NE(TelemetryKey(changed), key) << "byte " << i;
  }
}

}  // namespace
}  // namespace qelta::archive
