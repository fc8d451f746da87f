#include "series/pass_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "series/gaps.h"

namespace qelta::series {
namespace {

// firstX, lastX, minY, meanY, maxY, count.
struct Band {
  double firstX, lastX, minY, meanY, maxY;
  std::size_t count;
  // Lets whole lists of bands be compared at once; the comparison is exact, so the tables use
  // values whose means come out exactly.
  bool operator==(const Band&) const = default;
};

// Keeps only the fields the tables list; the middle x and the number of merged passes are checked
// separately where they matter.
std::vector<Band> Bands(const std::vector<PassBand>& bands) {
  std::vector<Band> out;
  for (const PassBand& b : bands) out.push_back({b.firstX, b.lastX, b.minY, b.meanY, b.maxY, b.count});
  return out;
}

// GoogleTest finds this by its name and the argument's type, and uses it to print a band readably
// when a comparison fails.
void PrintTo(const Band& b, std::ostream* os) {
  *os << "{" << b.firstX << ".." << b.lastX << " y " << b.minY << "/" << b.meanY << "/" << b.maxY << " n " << b.count
      << "}";
}

// Three passes at x 0-3, 100-102 and 200-201; breaks at slots 4 and 7.
TEST(SummarisePasses, Table) {
  const double nan = NAN;
  struct Case {
    const char* what;
    std::vector<double> ys;
    double x0, x1;
    std::vector<Band> bands;
  };
  const std::vector<double> xs = {0, 1, 2, 3, 100, 101, 102, 200, 201};
  // A break is the slot where a new pass starts: slot 4 is x 100 and slot 7 is x 200.
  const std::vector<std::size_t> breaks = {4, 7};
  // In the first case the first pass has values 1, 5, 3, 7, so its mean is 16 / 4 = 4. With both
  // its ends NaN, only slots 1 and 2 remain: the band then runs from 1 to 2, with mean (5 + 3) / 2
  // = 4 and count 2. A view from 2.5 to 100.5 touches two passes, and both keep their full extent
  // and count.
  const Case cases[] = {
      {"all in view",
       {1, 5, 3, 7, 10, 20, 30, -1, -3},
       -10,
       300,
       {{0, 3, 1, 4, 7, 4}, {100, 102, 10, 20, 30, 3}, {200, 201, -3, -2, -1, 2}}},
      {"a pass partly in view counts whole",
       {1, 5, 3, 7, 10, 20, 30, -1, -3},
       2.5,
       100.5,
       {{0, 3, 1, 4, 7, 4}, {100, 102, 10, 20, 30, 3}}},
      {"only the middle pass", {1, 5, 3, 7, 10, 20, 30, -1, -3}, 50, 150, {{100, 102, 10, 20, 30, 3}}},
      {"a view between passes holds none", {1, 5, 3, 7, 10, 20, 30, -1, -3}, 10, 90, {}},
      {"points without a value are left out",
       {nan, 5, 3, nan, 10, 20, 30, -1, -3},
       0,
       102,
       {{1, 2, 3, 4, 5, 2}, {100, 102, 10, 20, 30, 3}}},
      {"a pass without values is no band",
       {1, 5, 3, 7, nan, nan, nan, -1, -3},
       -10,
       300,
       {{0, 3, 1, 4, 7, 4}, {200, 201, -3, -2, -1, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bands(SummarisePasses({xs, c.ys, {}}, breaks, c.x0, c.x1)), c.bands) << c.what;
  }
  const std::vector<double> ys(xs.size(), 1);
  EXPECT_EQ(Bands(SummarisePasses({xs, ys, {}}, {}, -10, 300)), (std::vector<Band>{{0, 201, 1, 1, 1, 9}}))
      << "no breaks: one pass";
  EXPECT_TRUE(SummarisePasses({{}, {}, {}}, {}, 0, 1).empty()) << "nothing";
}

// Points in x order through an index list, against a count straight from
// the segments: every pass's extremes and mean, whatever the view cuts.
TEST(SummarisePasses, AgreesWithTheSegmentsOverRandomPasses) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-50, 50);
  std::vector<double> xs, ys;
  double t = 0;
  for (int pass = 0; pass < 40; ++pass) {
    const int beacons = 1 + static_cast<int>(random() % 30);
    for (int b = 0; b < beacons; ++b) {
      // Beacons are 10 apart within a pass and 5010 apart across two passes, wide enough for
      // FindBreaks to part them.
      xs.push_back(t += 10);
      ys.push_back(value(random));
    }
    t += 5000;
  }
  // Stored newest first: the view walks them through the order.
  std::reverse(xs.begin(), xs.end());
  // Both lists must be turned round together, or each value would belong to another time.
  std::reverse(ys.begin(), ys.end());
  const std::vector<std::uint32_t> order = OrderByX(xs);
  const SeriesView view{xs, ys, order};
  const std::vector<std::size_t> breaks = FindBreaks(view, AxisKind::Time);
  // Forty passes have 39 breaks between them. The test stops here if that fails, since the recount
  // below uses the same breaks and would not notice passes wrongly joined.
  ASSERT_EQ(breaks.size(), 39u);
  for (int trial = 0; trial < 50; ++trial) {
    const double a = std::uniform_real_distribution<double>(0, t)(random);
    // Drawn from a upwards, so the view is never reversed. It may still fall wholly between two
    // passes and hold none.
    const double b = std::uniform_real_distribution<double>(a, t)(random);
    std::vector<Band> expected;
    for (const SlotRange& segment : Segments(view.Size(), breaks)) {
      bool inView = false;
      // The infinities give way to the first point's values, and meanY holds the running sum until
      // it is divided below.
      Band band{INFINITY, -INFINITY, INFINITY, 0, -INFINITY, 0};
      for (std::size_t s = segment.begin; s < segment.end; ++s) {
        const double x = view.XAt(s), y = view.YAt(s);
        // One beacon inside the view, ends included, brings in the whole pass; the beacons outside
        // are still counted in its band.
        inView = inView || (x >= a && x <= b);
        band = {std::min(band.firstX, x), std::max(band.lastX, x), std::min(band.minY, y),
                band.meanY + y,           std::max(band.maxY, y),  band.count + 1};
      }
      band.meanY /= static_cast<double>(band.count);
      if (inView) expected.push_back(band);
    }
    const std::vector<Band> got = Bands(SummarisePasses(view, breaks, a, b));
    ASSERT_EQ(got.size(), expected.size()) << a << " to " << b;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The extremes are values taken from the input and must match exactly, while the mean may
      // differ in its last bits with the way it is summed.
      EXPECT_EQ(got[i].minY, expected[i].minY);
      EXPECT_EQ(got[i].maxY, expected[i].maxY);
      EXPECT_NEAR(got[i].meanY, expected[i].meanY, 1e-9);
      EXPECT_EQ(got[i].count, expected[i].count);
    }
  }
}

// Puts x halfway between the ends, which decides the column in the merge test.
PassBand Pass(double first, double last, double min, double mean, double max, std::size_t count) {
  return {(first + last) / 2, first, last, min, mean, max, count, 1, 0};
}

TEST(MergeByColumn, PassesInOneColumnBecomeOneBand) {
  // Ten columns across [0, 100]: 0-10, 10-20, ...
  const std::vector<PassBand> passes = {Pass(1, 3, 0, 1, 2, 1), Pass(5, 7, -4, 4, 5, 3), Pass(12, 14, 1, 1, 1, 2),
                                        Pass(18, 22, 3, 3, 3, 1), Pass(95, 97, 7, 8, 9, 4)};
  const std::vector<PassBand> merged = MergeByColumn(passes, 0, 100, 10);
  EXPECT_EQ(
      Bands(merged),
      (std::vector<Band>{{1, 7, -4, 3.25, 5, 4}, {12, 14, 1, 1, 1, 2}, {18, 22, 3, 3, 3, 1}, {95, 97, 7, 8, 9, 4}}));
  EXPECT_EQ(merged[0].passes, 2u);
  EXPECT_EQ(merged[0].x, 4);
}

// The median over every pass of the series, whichever are in view; a
// pass's points in x order through the view's order.
TEST(TypicalPassWidth, IsTheMedianOverTheWholeSeries) {
  const std::vector<double> xs = {0, 2, 10, 11, 12, 14, 20, 21, 40, 45};
  const std::vector<std::uint32_t> reversed = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  const std::vector<double> back(xs.rbegin(), xs.rend());
  const std::vector<std::size_t> breaks = {2, 6, 8};  // widths 2, 4, 1, 5
  EXPECT_EQ(TypicalPassWidth({xs, xs, {}}, breaks), 4);
  EXPECT_EQ(TypicalPassWidth({back, back, reversed}, breaks), 4);
  EXPECT_EQ(TypicalPassWidth({xs, xs, {}}, {}), 45);
  const std::vector<std::size_t> mostlyLone = {1, 2, 3, 4, 5, 6, 8, 9}, allLone = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(TypicalPassWidth({xs, xs, {}}, mostlyLone), 1) << "lone points have no width";
  EXPECT_EQ(TypicalPassWidth({xs, xs, {}}, allLone), 0);
  EXPECT_EQ(TypicalPassWidth({{}, {}, {}}, {}), 0);
}

// Bands as passes at x (first = last), on 100 columns across [0, 100]: a
// run ends at an outage among close passes, and wherever more than three
// columns lie empty between two bands.
TEST(BandBreaks, NoBandCrossesAnOutageOrEmptyColumns) {
  const struct {
    const char* name;
    std::vector<double> xs;
    std::vector<std::size_t> breaks;
  } cases[] = {
      {"close passes", {0, 1, 2, 3, 4, 5}, {}},
      {"an outage among them", {0, 1, 2, 3, 4, 5, 30, 31, 32, 33}, {6}},
      {"three columns apart join", {0, 3, 6, 9}, {}},
      {"passes hours apart on a chart of days", {0, 12, 24, 36, 48}, {1, 2, 3, 4}},
      {"a cluster, a lone pass, a cluster", {0, 1, 2, 50, 90, 91, 92}, {3, 4}},
  };
  for (const auto& c : cases) {
    std::vector<PassBand> bands;
    for (double x : c.xs) bands.push_back(Pass(x, x, 0, 0, 0, 1));
    EXPECT_EQ(BandBreaks(bands, 0, 100, 100), c.breaks) << c.name;
  }
}

// On 100 columns across [0, 100]: a run narrower than four columns becomes
// one band over its lowest to highest value with the mean of all its
// points; wider runs and lone bands stay as they are, and the runs' starts
// follow.
TEST(MergeNarrowRuns, ARunOfAFewPixelsBecomesOneBar) {
  std::vector<PassBand> bands = {Pass(10, 10.5, 3, 40, 90, 4), Pass(11, 12, 80, 150, 250, 4),  // one pass cut in two
                                 Pass(30, 31, 0, 1, 2, 2),     Pass(33, 34, 5, 6, 7, 2),
                                 Pass(36, 38, 1, 2, 3, 2),  // a run 8 columns wide
                                 Pass(60, 60, 9, 9, 9, 1)};
  std::vector<std::size_t> starts = {2, 5};
  MergeNarrowRuns(bands, starts, 0, 100, 100);
  EXPECT_EQ(Bands(bands), (std::vector<Band>{{10, 12, 3, 95, 250, 8},
                                             {30, 31, 0, 1, 2, 2},
                                             {33, 34, 5, 6, 7, 2},
                                             {36, 38, 1, 2, 3, 2},
                                             {60, 60, 9, 9, 9, 1}}));
  EXPECT_EQ(bands[0].passes, 2u);
  EXPECT_EQ(bands[0].x, 11);
  EXPECT_EQ(starts, (std::vector<std::size_t>{1, 4}));

  // The same run on ten times the columns is wide enough to keep its shape.
  std::vector<PassBand> wide = {Pass(10, 10.5, 3, 40, 90, 4), Pass(11, 12, 80, 150, 250, 4)};
  std::vector<std::size_t> none;
  MergeNarrowRuns(wide, none, 0, 100, 1000);
  EXPECT_EQ(wide.size(), 2u);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qelta::series
