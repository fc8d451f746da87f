#include "series/thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "format/fixed_form.h"
#include "format/value_forms.h"

namespace qelta::series {
namespace {

// The cell of a slot: its pixel column (-1 and columns for the points just
// beyond the ends) and its line (how many breaks come at or before it).
using Cell = std::pair<std::int64_t, std::size_t>;

struct CellFacts {
  double minY = std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  std::size_t first = SIZE_MAX, last = 0, kept = 0;
};

// Checks thinned against the view: every point drawn is a point of the
// view with a value, lines never cross a break, and per column and line
// the lowest and highest value, the first and the last point all survive.
// Returns false (after reporting) on the first fault.
bool Check(const SeriesView& view, double x0, double x1, int columns, const std::vector<std::size_t>& breaks,
           const ThinnedLines& thinned, const std::string& what) {
  std::vector<std::size_t> slotOf(view.xs.size(), SIZE_MAX);
  for (std::size_t s = 0; s < view.Size(); ++s) slotOf[view.IndexAt(s)] = s;
  const SlotRange in = SlotsBetween(view, x0, x1);
  const auto cellOf = [&](std::size_t s) -> Cell {
    const auto line = static_cast<std::size_t>(std::upper_bound(breaks.begin(), breaks.end(), s) - breaks.begin());
    if (s < in.begin) return {-1, line};
    if (s >= in.end) return {columns, line};
    const double perX = x1 > x0 ? columns / (x1 - x0) : 0;
    return {std::min<std::int64_t>(columns - 1, static_cast<std::int64_t>((view.XAt(s) - x0) * perX)), line};
  };
  std::map<Cell, CellFacts> expected, got;
  const std::size_t begin = in.begin > 0 ? in.begin - 1 : 0, end = std::min(view.Size(), in.end + 1);
  for (std::size_t s = begin; s < end; ++s) {
    if (std::isnan(view.YAt(s))) continue;
    CellFacts& f = expected[cellOf(s)];
    f.minY = std::min(f.minY, view.YAt(s));
    f.maxY = std::max(f.maxY, view.YAt(s));
    f.first = std::min(f.first, s);
    f.last = std::max(f.last, s);
  }
  std::size_t previous = 0;
  bool any = false;
  for (std::size_t line = 0; line < thinned.LineCount(); ++line) {
    std::size_t lineOfLine = SIZE_MAX;
    for (const Point& p : thinned.Line(line)) {
      const std::size_t s = p.index < slotOf.size() ? slotOf[p.index] : SIZE_MAX;
      if (s == SIZE_MAX || p.x != view.XAt(s) || p.y != view.YAt(s) || std::isnan(p.y)) {
        ADD_FAILURE() << what << ": point " << p.index << " is not a point of the series with a value";
        return false;
      }
      if (any && s <= previous) {
        ADD_FAILURE() << what << ": slot " << s << " out of x order";
        return false;
      }
      previous = s;
      any = true;
      const Cell cell = cellOf(s);
      if (lineOfLine == SIZE_MAX) lineOfLine = cell.second;
      if (cell.second != lineOfLine) {
        ADD_FAILURE() << what << ": line " << line << " crosses a break before slot " << s;
        return false;
      }
      CellFacts& f = got[cell];
      f.minY = std::min(f.minY, p.y);
      f.maxY = std::max(f.maxY, p.y);
      f.first = std::min(f.first, s);
      f.last = std::max(f.last, s);
      ++f.kept;
    }
  }
  if (got.size() != expected.size()) {
    ADD_FAILURE() << what << ": " << got.size() << " cells drawn, " << expected.size() << " hold points";
    return false;
  }
  for (const auto& [cell, want] : expected) {
    const CellFacts& have = got[cell];
    if (have.minY != want.minY || have.maxY != want.maxY || have.first != want.first || have.last != want.last ||
        have.kept > 4) {
      ADD_FAILURE() << what << ": column " << cell.first << " line " << cell.second << " lost an extreme or an end";
      return false;
    }
  }
  return true;
}

std::string Describe(const std::vector<double>& xs, const std::vector<double>& ys, double x0, double x1, int columns,
                     const std::vector<std::size_t>& breaks) {
  std::string text = "points";
  for (std::size_t i = 0; i < xs.size(); ++i) text += " (" + FixedForm(xs[i], '.') + "," + FixedForm(ys[i], '.') + ")";
  text += " view " + FixedForm(x0, '.') + ".." + FixedForm(x1, '.') + " columns " + IntegerForm(columns) + " breaks";
  for (const std::size_t b : breaks) text += " " + IntegerForm(static_cast<double>(b));
  return text;
}

// Every series of up to six points with values from a small set (and no
// value), on evenly spaced and on clustered x, over the whole series and
// part of it, for one to four columns.
TEST(ThinToColumns, KeepsEveryExtremeAndEndInAllSmallSeries) {
  const double values[] = {0, 1, 2, NAN};
  const std::vector<std::vector<double>> layouts = {{0, 1, 2, 3, 4, 5}, {0, 0.2, 0.4, 3, 3, 5}};
  for (std::size_t n = 0; n <= 6; ++n) {
    std::size_t combos = 1;
    for (std::size_t i = 0; i < n; ++i) combos *= 4;
    for (std::size_t code = 0; code < combos; ++code) {
      std::vector<double> ys(n);
      for (std::size_t i = 0, c = code; i < n; ++i, c /= 4) ys[i] = values[c % 4];
      for (const auto& layout : layouts) {
        const std::vector<double> xs(layout.begin(), layout.begin() + static_cast<std::ptrdiff_t>(n));
        const SeriesView view{xs, ys, {}};
        const double full = n > 0 ? xs.back() : 1;
        for (const auto& [x0, x1] : {std::pair{0.0, full}, std::pair{0.3, 3.0}}) {
          for (int columns = 1; columns <= 4; ++columns) {
            const ThinnedLines thinned = ThinToColumns(view, x0, x1, columns);
            if (!Check(view, x0, x1, columns, {}, thinned, Describe(xs, ys, x0, x1, columns, {}))) return;
          }
        }
      }
    }
  }
}

// The same with every choice of breaks between the points.
TEST(ThinToColumns, NeverJoinsAcrossABreakInAllSmallSeries) {
  const double values[] = {0, 1, NAN};
  for (std::size_t n = 2; n <= 6; ++n) {
    std::vector<double> xs(n);
    for (std::size_t i = 0; i < n; ++i) xs[i] = static_cast<double>(i);
    std::size_t combos = 1;
    for (std::size_t i = 0; i < n; ++i) combos *= 3;
    for (std::size_t code = 0; code < combos; ++code) {
      std::vector<double> ys(n);
      for (std::size_t i = 0, c = code; i < n; ++i, c /= 3) ys[i] = values[c % 3];
      for (std::size_t mask = 0; mask < (std::size_t{1} << (n - 1)); ++mask) {
        std::vector<std::size_t> breaks;
        for (std::size_t b = 1; b < n; ++b) {
          if (mask & (std::size_t{1} << (b - 1))) breaks.push_back(b);
        }
        for (int columns = 1; columns <= 4; ++columns) {
          const ThinnedLines thinned = ThinToColumns({xs, ys, {}}, 0, xs.back(), columns, breaks);
          if (!Check({xs, ys, {}}, 0, xs.back(), columns, breaks, thinned,
                     Describe(xs, ys, 0, xs.back(), columns, breaks))) {
            return;
          }
        }
      }
    }
  }
}

// A long noisy series with spikes and dips, its x in no particular order
// (read through OrderByX), some points without a value and some breaks,
// viewed in part across the width of a chart.
TEST(ThinToColumns, KeepsEveryExtremeOfALongRandomSeries) {
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> unit(0, 1);
  const std::size_t count = 200'000;
  std::vector<double> xs(count), ys(count);
  double level = 0;
  for (std::size_t i = 0; i < count; ++i) {
    xs[i] = unit(random) * 1e6;
    level += unit(random) - 0.5;
    const double u = unit(random);
    ys[i] = u < 0.001 ? level + 50 : u < 0.002 ? level - 50 : u < 0.01 ? NAN : level;
  }
  const std::vector<std::uint32_t> order = OrderByX(xs);
  std::vector<std::size_t> breaks;
  for (std::size_t b = 1; b < count; b += 1 + static_cast<std::size_t>(unit(random) * 20'000)) breaks.push_back(b);
  const SeriesView view{xs, ys, order};
  for (const int columns : {1, 7, 800}) {
    const ThinnedLines thinned = ThinToColumns(view, 123'456.7, 876'543.2, columns, breaks);
    EXPECT_TRUE(Check(view, 123'456.7, 876'543.2, columns, breaks, thinned, "columns " + IntegerForm(columns)));
    // At most four points for each column on each line, and the two beyond.
    EXPECT_LE(thinned.points.size(), 4 * (static_cast<std::size_t>(columns) + breaks.size()) + 2);
  }
}

TEST(ThinToColumns, KeepsOnlyTheNearestPointBeyondEachEnd) {
  const std::vector<double> xs = {0, 1, 2, 3, 4, 5, 6};
  const std::vector<double> ys = {0, 1, 0, 1, 0, 1, 0};
  const ThinnedLines thinned = ThinToColumns({xs, ys, {}}, 2.5, 3.5, 10);
  ASSERT_EQ(thinned.LineCount(), 1u);
  std::vector<std::uint32_t> indices;
  for (const Point& p : thinned.points) indices.push_back(p.index);
  EXPECT_EQ(indices, (std::vector<std::uint32_t>{2, 3, 4}));
  // Zoomed in between two points: the line between them still crosses the
  // view, unless a break stands between them.
  EXPECT_EQ(ThinToColumns({xs, ys, {}}, 3.2, 3.8, 10).points.size(), 2u);
  const std::vector<std::size_t> breakAt4 = {4};
  const ThinnedLines broken = ThinToColumns({xs, ys, {}}, 3.2, 3.8, 10, breakAt4);
  EXPECT_EQ(broken.LineCount(), 2u);
}

TEST(ThinToColumns, GivesNothingForEmptyOrMeaninglessRanges) {
  const std::vector<double> xs = {0, 1, 2};
  const std::vector<double> ys = {5, 9, 7};
  const SeriesView view{xs, ys, {}};
  EXPECT_TRUE(ThinToColumns({{}, {}, {}}, 0, 1, 10).points.empty());
  for (const auto& [x0, x1] : {std::pair<double, double>{2, 1}, {NAN, 1}, {0, INFINITY}}) {
    const ThinnedLines thinned = ThinToColumns(view, x0, x1, 10);
    EXPECT_TRUE(thinned.points.empty() && thinned.lineStarts.empty()) << x0 << ".." << x1;
  }
  // No columns is one column; a range of no width is one column too.
  EXPECT_EQ(ThinToColumns(view, 0, 2, 0).points.size(), 3u);
  EXPECT_EQ(ThinToColumns(view, 1, 1, 10).points.size(), 3u);
  const std::vector<double> tiny = {0, 1e-310, 2e-310};
  EXPECT_EQ(ThinToColumns({tiny, ys, {}}, 0, 2e-310, 10).points.size(), 3u);
  // Nothing with a value draws nothing.
  const std::vector<double> none = {NAN, NAN, NAN};
  EXPECT_EQ(ThinToColumns({xs, none, {}}, 0, 2, 10).LineCount(), 0u);
}

}  // namespace
}  // namespace qelta::series
