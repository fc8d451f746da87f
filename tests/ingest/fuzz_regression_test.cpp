// Logs on which the fuzzer caught the loader out, kept as files in
// tests/data/fuzz-regressions and loaded from there as a user's log would be.
#include <gtest/gtest.h>

#include <vector>

#include "ingest/log_loader.h"

namespace qelta {
namespace {

const std::string RegressionDir = std::string(QELTA_TEST_DATA_DIR) + "/fuzz-regressions/";

struct Regression {
  const char* file;
  std::uint64_t framesRead;
  std::vector<FrameVerdict> rejected;  // in log order
};

const Regression Cases[] = {
    // C0 DB C0: the FESC has no second byte, so the frame holds no byte at
    // all; it is damaged, not padding, and must be counted and reported.
    {"lone-fesc-frame.kss", 1, {FrameVerdict::DamagedEscape}},
};

TEST(FuzzRegressions, EveryFrameIsCountedAndReportedWithItsReason) {
  for (const auto& c : Cases) {
    std::vector<FrameVerdict> rejected;
    LoadHooks hooks;
    hooks.onRejected = [&](const RejectedFrame& frame) { rejected.push_back(frame.reason); };
    hooks.onBeacon = [&](const TelemetryRecord&) { ADD_FAILURE() << c.file << ": a beacon was taken"; };
    const LoadReport report = LoadLog(RegressionDir + c.file, hooks);
    EXPECT_EQ(report.framesRead, c.framesRead) << c.file;
    EXPECT_EQ(report.beacons, 0u) << c.file;
    EXPECT_EQ(rejected, c.rejected) << c.file;
  }
}

}  // namespace
}  // namespace qelta
