/*
 * Checks the path from raw points to a summary. OrderByX gives the indices in x order, a
 * SeriesView reads the points through them, SlotsBetween turns an x range into half-open slots of
 * that view, and the summaries reduce those slots to counts and extremes.
 */
#include "series/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "series/range_summary.h"

namespace qelta::series {
namespace {

TEST(OrderByX, SortsStablyAndLeavesOutPointsWithoutX) {
  // Equal x keep their input order: the two 1s come out as 2, 6 and the two 5s as 0, 3.
  const std::vector<double> xs = {5, NAN, 1, 5, 3, NAN, 1};
  EXPECT_EQ(OrderByX(xs), (std::vector<std::uint32_t>{2, 6, 4, 0, 3}));
  const std::vector<double> sorted = {1, 2, 2, 3};
  EXPECT_EQ(OrderByX(sorted), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(OrderByX({}).empty());
}

TEST(SlotsBetween, IncludesBothEndsThroughAnOrder) {
  const std::vector<double> xs = {40, 10, 30, 20, 20};
  const std::vector<double> ys(xs.size(), 0);
  const std::vector<std::uint32_t> order = OrderByX(xs);  // x 10 20 20 30 40
  const SeriesView view{xs, ys, order};
  struct Case {
    double x0, x1;
    std::size_t begin, end;
  };
  const Case cases[] = {
      {20, 30, 1, 4},  {0, 100, 0, 5},  {21, 29, 3, 3}, {40, 40, 4, 5},
      {41, 50, 5, 5},  {0, 9, 0, 0},    {30, 20, 0, 0},  // reversed: nothing
      {NAN, 30, 0, 0}, {10, NAN, 0, 0},
  };
  for (const Case& c : cases) {
    const SlotRange got = SlotsBetween(view, c.x0, c.x1);
    // An empty range is checked by size alone, so where it begins is left free: 21..29 falls
    // between slots and needs just size 0.
    EXPECT_EQ(got.Size(), c.end - c.begin) << c.x0 << ".." << c.x1;
    if (got.Size() > 0) {
      EXPECT_EQ(got.begin, c.begin) << c.x0 << ".." << c.x1;
    }
  }
  // Without an order the slots are the indices.
  const std::vector<double> plain = {1, 2, 3, 4};
  const SlotRange got = SlotsBetween({plain, plain, {}}, 1.5, 3);
  EXPECT_EQ(got.begin, 1u);
  EXPECT_EQ(got.end, 3u);
}

TEST(RangeSummary, SkipsPointsWithoutValue) {
  const std::vector<double> xs = {1, 2, 3, 4, 5, 6};
  const std::vector<double> ys = {NAN, 4, -2, NAN, 7, NAN};
  const SeriesView view{xs, ys, {}};
  // A point without a y adds nothing to the x extremes either, so x runs from 2 to 5; the mean is
  // (4 - 2 + 7) / 3 = 3.
  const RangeSummary all = Summarise(view, {0, 6});
  EXPECT_EQ(all.count, 3u);
  EXPECT_EQ(all.minX, 2);
  EXPECT_EQ(all.maxX, 5);
  EXPECT_EQ(all.minY, -2);
  EXPECT_EQ(all.maxY, 7);
  EXPECT_DOUBLE_EQ(all.meanY, 3);

  const RangeSummary some = SummariseBetween(view, 2.5, 4.5);
  EXPECT_EQ(some.count, 1u);
  EXPECT_EQ(some.minX, 3);
  EXPECT_EQ(some.maxY, -2);

  // Nothing with a value, or a range past the end.
  EXPECT_EQ(SummariseBetween(view, 3.5, 4.5).count, 0u);
  // The end is cut to the six slots: slot 5 has no value, while starting at slot 4 finds the 7.
  EXPECT_EQ(Summarise(view, {5, 100}).count, 0u);
  EXPECT_EQ(Summarise(view, {4, 100}).count, 1u);
}

}  // namespace
}  // namespace qelta::series
