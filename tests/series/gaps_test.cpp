#include "series/gaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace qelta::series {
namespace {

using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

Runs RunsOf(const std::vector<SlotRange>& segments) {
  Runs runs;
  for (const SlotRange& s : segments) runs.emplace_back(s.begin, s.end);
  return runs;
}

Runs TimeSegments(const std::vector<double>& times, const std::vector<std::size_t>& explicitBreaks = {}) {
  const std::vector<double> ys(times.size(), 0);
  return RunsOf(Segments(times.size(), FindBreaks({times, ys, {}}, AxisKind::Time, explicitBreaks)));
}

// Reception times in seconds, as beacons come in passes: about one every
// ten seconds while the satellite is up, none for an hour and more between.
TEST(FindBreaks, TimeTable) {
  struct Case {
    const char* what;
    std::vector<double> times;
    Runs segments;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one beacon", {7}, {{0, 1}}},
      {"a steady pass", {0, 10, 20, 30, 40, 50}, {{0, 6}}},
      {"two passes", {0, 10, 20, 30, 40, 5400, 5410, 5420, 5430}, {{0, 5}, {5, 9}}},
      {"three beacons lost in a pass", {0, 10, 20, 30, 70, 80, 90, 100}, {{0, 8}}},
      {"a minute of silence in a pass", {0, 10, 20, 30, 90, 100, 110, 120}, {{0, 4}, {4, 8}}},
      {"fewer heard near the horizon", {0, 10, 30, 60, 70, 110, 120, 140, 150}, {{0, 9}}},
      {"a slow pass after a fast one", {0, 10, 20, 30, 40, 50, 6000, 6060, 6120, 6180, 6240}, {{0, 6}, {6, 11}}},
      {"a fast pass after a slow one", {0, 60, 120, 180, 240, 6000, 6010, 6020, 6030, 6040}, {{0, 5}, {5, 10}}},
      {"a short slow pass between fast ones",
       {0, 10, 20, 30, 40, 50, 5000, 5060, 5120, 5180, 10000, 10010, 10020, 10030, 10040},
       {{0, 6}, {6, 10}, {10, 15}}},
      {"two beacons a pass", {0, 10, 5000, 5010, 10000, 10010}, {{0, 2}, {2, 4}, {4, 6}}},
      {"two beacons say nothing of a rate", {0, 1000}, {{0, 2}}},
      {"three beacons do", {0, 10, 1000}, {{0, 2}, {2, 3}}},
      {"a lone beacon between passes", {0, 10, 20, 30, 3000, 6000, 6010, 6020}, {{0, 4}, {4, 5}, {5, 8}}},
      {"beacons in the same millisecond", {0, 0, 10, 10, 20, 20, 30, 5000, 5000, 5010}, {{0, 7}, {7, 10}}},
      {"no spacing at all", {5, 5, 5, 5}, {{0, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeSegments(c.times), c.segments) << c.what;
}

TEST(FindBreaks, AddsExplicitBreaksBetweenLogs) {
  const std::vector<double> steady = {0, 10, 20, 30, 40, 50};
  // Unsorted, repeated, and out of range: only 2 and 4 count.
  EXPECT_EQ(TimeSegments(steady, {4, 0, 2, 99, 4, 6}), (Runs{{0, 2}, {2, 4}, {4, 6}}));
  // An explicit break where a gap is found anyway counts once.
  EXPECT_EQ(TimeSegments({0, 10, 20, 30, 40, 5400, 5410, 5420}, {5}), (Runs{{0, 5}, {5, 8}}));
}

TEST(FindBreaks, CountAxesNeverBreak) {
  const std::vector<double> xs = {1, 2, 3, 1000, 1001};
  const std::vector<double> ys(xs.size(), 0);
  const std::vector<std::size_t> explicitBreaks = {2};
  EXPECT_TRUE(FindBreaks({xs, ys, {}}, AxisKind::Count, explicitBreaks).empty());
}

TEST(FindBreaks, ReadsTimesThroughTheOrder) {
  // Beacons in archive order, their times not: sorted, 0 10 20 | 5000 5010 5020.
  const std::vector<double> xs = {5010, 0, 20, 5000, 10, 5020};
  const std::vector<double> ys(xs.size(), 0);
  const std::vector<std::uint32_t> order = OrderByX(xs);
  EXPECT_EQ(FindBreaks({xs, ys, order}, AxisKind::Time), (std::vector<std::size_t>{3}));
}

TEST(FindBreaks, FollowsTheRulesFactorAndWindow) {
  const std::vector<double> times = {0, 10, 20, 30, 60, 70, 80};
  const std::vector<double> ys(times.size(), 0);
  EXPECT_TRUE(FindBreaks({times, ys, {}}, AxisKind::Time).empty());
  EXPECT_EQ(FindBreaks({times, ys, {}}, AxisKind::Time, {}, {.factor = 2, .window = 8}), (std::vector<std::size_t>{4}));
  // A window of one: the neighbours alone say what is typical.
  const std::vector<double> uneven = {0, 1, 2, 3, 13, 63, 113};
  EXPECT_EQ(FindBreaks({uneven, ys, {}}, AxisKind::Time, {}, {.factor = 5, .window = 1}), (std::vector<std::size_t>{}));
  // Eight: the last spacing is judged by the ones before it alone, mostly 1.
  EXPECT_EQ(FindBreaks({uneven, ys, {}}, AxisKind::Time, {}, {.factor = 5, .window = 8}),
            (std::vector<std::size_t>{6}));
  // A factor that is not positive finds no gaps.
  EXPECT_TRUE(FindBreaks({times, ys, {}}, AxisKind::Time, {}, {.factor = 0, .window = 8}).empty());
}

// The gap rule worked out the slow way, every spacing judged in full: the
// lower median of the positive spacings met walking out from it on each
// side, up to `window` of them and stopping before one more than factor
// times the median so far; a gap when more than factor times the larger.
std::vector<std::size_t> PlainRule(const std::vector<double>& times, GapRule rule) {
  std::vector<std::size_t> breaks;
  if (times.size() < 3) return breaks;
  const auto side = [&](std::size_t i, int step) {
    std::vector<double> met;
    for (long k = static_cast<long>(i) + step, n = 0;
         k >= 0 && k + 1 < static_cast<long>(times.size()) && n < static_cast<long>(rule.window); k += step, ++n) {
      const double v = times[static_cast<std::size_t>(k) + 1] - times[static_cast<std::size_t>(k)];
      if (v <= 0) continue;
      std::vector<double> sorted = met;
      std::sort(sorted.begin(), sorted.end());
      if (!sorted.empty() && v > rule.factor * sorted[(sorted.size() - 1) / 2]) break;
      met.push_back(v);
    }
    std::sort(met.begin(), met.end());
    return met.empty() ? 0.0 : met[(met.size() - 1) / 2];
  };
  for (std::size_t i = 0; i + 1 < times.size(); ++i) {
    const double typical = std::max(side(i, -1), side(i, +1));
    if (typical > 0 && times[i + 1] - times[i] > rule.factor * typical) breaks.push_back(i + 1);
  }
  return breaks;
}

// Spacings of many sizes, some zero, as a check that the quick bounds
// settle only what the full rule would settle the same way.
TEST(FindBreaks, AgreesWithThePlainRule) {
  std::mt19937_64 random(3);
  std::uniform_int_distribution<int> kind(0, 9);
  std::exponential_distribution<double> spread(0.2);
  std::vector<double> times;
  double t = 0;
  for (int i = 0; i < 20'000; ++i) {
    const int k = kind(random);
    t += k == 0 ? 0 : k == 1 ? 600 * spread(random) : k == 2 ? spread(random) : 10;
    times.push_back(t);
  }
  const std::vector<double> ys(times.size(), 0);
  for (const std::size_t window : {1, 2, 3, 8, 13, 64}) {
    for (const double factor : {2.0, 5.0}) {
      const GapRule rule{factor, window};
      const std::vector<std::size_t> found = FindBreaks({times, ys, {}}, AxisKind::Time, {}, rule);
      EXPECT_EQ(found, PlainRule(times, rule)) << "window " << window << " factor " << factor;
      EXPECT_FALSE(found.empty());
    }
  }
}

TEST(Segments, CutsAtAscendingBreaks) {
  const std::vector<std::size_t> breaks = {2, 5};
  EXPECT_EQ(RunsOf(Segments(7, breaks)), (Runs{{0, 2}, {2, 5}, {5, 7}}));
  EXPECT_EQ(RunsOf(Segments(5, breaks)), (Runs{{0, 2}, {2, 5}}));
  EXPECT_TRUE(Segments(0, breaks).empty());
}

}  // namespace
}  // namespace qelta::series
