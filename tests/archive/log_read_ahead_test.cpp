#include "archive/log_read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "archive_fixtures.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

using testing::TempDir;

// Every beacon of a log larger than the reading may hold ahead, in log
// order, with the loader's own report; the same as reading it directly.
TEST(LogReadAhead, HandsOverEveryBeaconInOrder) {
  const TempDir dir;
  const auto frames =
      testing::WriteGeneratedLog(dir.File("log.kss"), {.beacons = 150'000, .othersRatio = 0.5, .seed = 3});
  std::vector<std::uint64_t> expected;
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord&) { expected.push_back(frame.offset); };
  const LoadReport direct = LoadLog(dir.File("log.kss"), hooks);

  LogReadAhead reading(dir.File("log.kss"));
  std::vector<std::uint64_t> offsets;
  std::size_t sameFrames = 0;
  const LoadReport report = reading.Drain([&](const Reception& r) {
    const std::size_t i = offsets.size();
    offsets.push_back(r.position);
    sameFrames += i < frames.size() && std::ranges::equal(r.frame, frames[i]);
  });
  EXPECT_EQ(sameFrames, frames.size());
  EXPECT_EQ(offsets, expected);
  EXPECT_EQ(report.beacons, direct.beacons);
  EXPECT_EQ(report.framesRead, direct.framesRead);
}

// Stopping early never hangs: before anything was taken, after the archive
// failed mid-way, and with the reading blocked on a full hand-over.
TEST(LogReadAhead, StopsWhenLeftEarlyAndPassesOnItsErrors) {
  const TempDir dir;
  testing::WriteGeneratedLog(dir.File("log.kss"), {.beacons = 200'000, .othersRatio = 0, .seed = 4});
  { LogReadAhead untouched(dir.File("log.kss")); }
  {
    LogReadAhead reading(dir.File("log.kss"));
    int taken = 0;
    EXPECT_THROW(reading.Drain([&](const Reception&) {
      if (++taken == 10) throw std::runtime_error("disk full");
    }),
                 std::runtime_error);
  }
  LogReadAhead missing(dir.File("missing.kss"));
  try {
    missing.Drain([](const Reception&) {});
    FAIL() << "a missing log was read";
  } catch (const QeltaError& error) {
    EXPECT_NE(std::string(error.what()).find("missing.kss"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace qelta::archive
