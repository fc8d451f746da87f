// The generator's logs read back through the core's framing and beacon check:
// every frame is where the generator says it put it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "generated_log.h"

namespace qelta::genlog {
namespace {

constexpr std::uint8_t Fend = 0xC0, Fesc = 0xDB;

std::map<FrameVerdict, std::uint64_t> Counted(const std::vector<FrameVerdict>& verdicts) {
  std::map<FrameVerdict, std::uint64_t> counts;
  for (const FrameVerdict v : verdicts) ++counts[v];
  return counts;
}

std::map<FrameVerdict, std::uint64_t> Expected(const LogTally& t) {
  std::map<FrameVerdict, std::uint64_t> counts = {
      {FrameVerdict::Beacon, t.beacons},
      {FrameVerdict::AnotherStation, t.otherStations},
      {FrameVerdict::SsidNotZero, t.Awkward(AwkwardKind::SsidOne)},
      {FrameVerdict::NotPort0, t.Awkward(AwkwardKind::KissPort1)},
      {FrameVerdict::DestinationNotJ, t.Awkward(AwkwardKind::DestinationNotJ)},
      {FrameVerdict::TooShort, t.Awkward(AwkwardKind::ShortBeacon)},
      {FrameVerdict::DamagedEscape, t.Awkward(AwkwardKind::DamagedEscape)},
      {FrameVerdict::TooLong, t.Awkward(AwkwardKind::TooLong)},
      {FrameVerdict::CutShort, t.cutShort},
  };
  std::erase_if(counts, [](const auto& entry) { return entry.second == 0; });
  return counts;
}

TEST(GenlogRoundTrip, ReaderFindsEveryFrameTheGeneratorWrote) {
  const GenOptions cases[] = {
      {.beacons = 300, .othersRatio = 1.0, .seed = 1, .awkward = false},
      {.beacons = 300, .othersRatio = 2.5, .seed = 7, .awkward = true},
      {.beacons = 50, .othersRatio = 0.0, .seed = 3, .awkward = true},
  };
  for (const GenOptions& options : cases) {
    const GeneratedLog log = Generate(options);
    EXPECT_EQ(log.tally.beacons, options.beacons);
    EXPECT_EQ(log.tally.bytes, log.bytes.size());
    EXPECT_EQ(Counted(ReadLog(log.bytes).verdicts), Expected(log.tally)) << "seed " << options.seed;
  }
}

TEST(GenlogRoundTrip, OthersRatioSetsTheShareOfOtherStations) {
  const GeneratedLog log = Generate({.beacons = 4000, .othersRatio = 1.5, .seed = 2});
  EXPECT_NEAR(static_cast<double>(log.tally.otherStations) / 4000.0, 1.5, 0.1);
  EXPECT_EQ(Generate({.beacons = 100, .othersRatio = 0.0}).tally.otherStations, 0u);
}

TEST(GenlogRoundTrip, PayloadsNeedEscaping) {
  const GeneratedLog log = Generate({.beacons = 48});
  const auto escapes = std::count(log.bytes.begin(), log.bytes.end(), Fesc);
  EXPECT_GE(escapes, 3);
}

// With nothing but the awkward cases, the log is a fixture whose every
// frame and joint can be checked in order.
class AwkwardOnlyLog : public testing::Test {
 protected:
  GeneratedLog m_log = Generate({.beacons = 0, .othersRatio = 0.0, .seed = 5, .awkward = true});
};

TEST_F(AwkwardOnlyLog, HoldsEachRejectedKindInTurn) {
  const std::vector<FrameVerdict> expected = {
      FrameVerdict::SsidNotZero,   FrameVerdict::NotPort0, FrameVerdict::DestinationNotJ, FrameVerdict::TooShort,
      FrameVerdict::DamagedEscape, FrameVerdict::TooLong,  FrameVerdict::CutShort,
  };
  EXPECT_EQ(ReadLog(m_log.bytes).verdicts, expected);
}

TEST_F(AwkwardOnlyLog, StartsWithNoiseAndEndsInsideAFrame) {
  ASSERT_GT(m_log.tally.noiseBytes, 0u);
  const auto noiseEnd = m_log.bytes.begin() + static_cast<std::ptrdiff_t>(m_log.tally.noiseBytes);
  EXPECT_EQ(std::find(m_log.bytes.begin(), noiseEnd, Fend), noiseEnd);
  EXPECT_EQ(*noiseEnd, Fend);
  EXPECT_NE(m_log.bytes.back(), Fend);
}

// Between frames a FEND run is normally two long (close, open); one shared
// FEND makes a run of one, the back-to-back case a run of 2 + ExtraFendRun.
TEST_F(AwkwardOnlyLog, JoinsFramesWithSharedAndRepeatedFends) {
  std::vector<int> runs;
  for (std::size_t i = m_log.tally.noiseBytes; i < m_log.bytes.size();) {
    std::size_t j = i;
    while (j < m_log.bytes.size() && m_log.bytes[j] == Fend) ++j;
    if (j > i) runs.push_back(static_cast<int>(j - i));
    i = std::max(j, i + 1);
  }
  ASSERT_GE(runs.size(), 3u);
  const std::vector<int> between(runs.begin() + 1, runs.end());  // after the first opening FEND
  EXPECT_EQ(std::count(between.begin(), between.end(), 1), 1);
  EXPECT_EQ(std::count(between.begin(), between.end(), 2 + ExtraFendRun), 1);
  EXPECT_EQ(std::count(between.begin(), between.end(), 2), static_cast<long>(between.size()) - 2);
}

}  // namespace
}  // namespace qelta::genlog
