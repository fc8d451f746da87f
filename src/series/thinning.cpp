/*
 * Reduces a stretch of points to a few per column and groups them into lines. ThinToColumns walks
 * the slots in x order, works out the column of each and passes both to Thinner, which gathers one
 * Cell and writes it out when the column changes, a break comes or the walk ends. Only one cell is
 * held at a time, so a column must arrive in one piece, and the last one needs the closing Flush.
 */
#include "series/thinning.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qelta::series {
namespace {

// The first, lowest, highest and last point of one column on one line.
struct Cell {
  std::size_t first = 0, low = 0, high = 0, last = 0;
  double lowY = 0, highY = 0;
  bool empty = true;

  // Slots must come in ascending order, as last is simply the latest. The strict comparisons keep
  // the earliest slot among equal extremes.
  void Take(std::size_t slot, double y) {
    if (empty) {
      first = low = high = slot;
      lowY = highY = y;
      empty = false;
    } else if (y < lowY) {
      low = slot;
      lowY = y;
    } else if (y > highY) {
      high = slot;
      highY = y;
    }
    last = slot;
  }
};

class Thinner {
 public:
  Thinner(const SeriesView& view, ThinnedLines& out) : m_view(view), m_out(out) {}

  void Add(std::size_t slot, std::int64_t column) {
    const double y = m_view.YAt(slot);
    // Skipped before the column is compared, so a point without a value neither closes a cell nor
    // splits the line.
    if (std::isnan(y)) return;
    if (column != m_column) Flush();
    m_column = column;
    m_cell.Take(slot, y);
  }

  void Break() {
    Flush();
    m_lineOpen = false;
  }

  void Flush() {
    if (m_cell.empty) return;
    // A start is recorded only when points are about to follow, so breaks in a row, or before the
    // first value, make no empty line.
    if (!m_lineOpen) m_out.lineStarts.push_back(m_out.points.size());
    m_lineOpen = true;
    std::size_t picks[] = {m_cell.first, m_cell.low, m_cell.high, m_cell.last};
    // The low may come before or after the high, and one slot may fill several places. First 3,
    // low 7, high 3, last 9 sort to 3, 3, 7, 9 and give three points.
    std::sort(std::begin(picks), std::end(picks));
    for (std::size_t p = 0; p < 4; ++p) {
      if (p == 0 || picks[p] != picks[p - 1]) m_out.points.push_back(m_view.PointAt(picks[p]));
    }
    m_cell = Cell{};
  }

 private:
  const SeriesView& m_view;
  ThinnedLines& m_out;
  Cell m_cell;
  std::int64_t m_column = 0;
  bool m_lineOpen = false;
};

}  // namespace

std::span<const Point> ThinnedLines::Line(std::size_t i) const {
  const std::size_t begin = lineStarts[i];
  const std::size_t end = i + 1 < lineStarts.size() ? lineStarts[i + 1] : points.size();
  return std::span<const Point>(points).subspan(begin, end - begin);
}

ThinnedLines ThinToColumns(const SeriesView& view, double x0, double x1, int columns,
                           std::span<const std::size_t> breaks) {
  ThinnedLines out;
  if (!std::isfinite(x0) || !std::isfinite(x1) || x1 < x0 || view.Size() == 0) return out;
  const std::int64_t count = std::max(columns, 1);
  const SlotRange in = SlotsBetween(view, x0, x1);
  const std::size_t begin = in.begin > 0 ? in.begin - 1 : 0;
  const std::size_t end = std::min(view.Size(), in.end + 1);
  // A range of no width (or too little to divide by) is one column.
  double perX = x1 > x0 ? static_cast<double>(count) / (x1 - x0) : 0;
  if (!std::isfinite(perX)) perX = 0;
  // A break at slot s lies just before that slot, so one at begin or earlier has no drawn point in
  // front of it and is passed over. The breaks must be in ascending order.
  auto nextBreak = std::upper_bound(breaks.begin(), breaks.end(), begin);
  Thinner thinner(view, out);
  for (std::size_t s = begin; s < end; ++s) {
    bool broken = false;
    for (; nextBreak != breaks.end() && *nextBreak <= s; ++nextBreak) broken = broken || *nextBreak == s;
    if (broken) thinner.Break();
    // The points beyond the ends get columns of their own.
    std::int64_t column = s < in.begin ? -1 : s >= in.end ? count : 0;
    // The point at x1 works out one column too far: over 0 to 10 in 5 columns, x 10 gives 5 and is
    // held to 4.
    if (column == 0) column = std::min(count - 1, static_cast<std::int64_t>((view.XAt(s) - x0) * perX));
    thinner.Add(s, column);
  }
  thinner.Flush();
  return out;
}

}  // namespace qelta::series
