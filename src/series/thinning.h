#pragma once

// A million points cannot all be drawn, nor need they be: a line across a
// pixel column covers the same pixels whether it visits every point in the
// column or only the first, the lowest, the highest and the last. Keeping
// those four, in x order, keeps every peak and dip and the look of the
// line, at no more than four points per column.

#include <cstddef>
#include <span>
#include <vector>

#include "series/series.h"

namespace qelta::series {

// The points to draw, as lines: line i runs from points[lineStarts[i]] to
// the point before the next start (or the last point).
struct ThinnedLines {
  std::vector<Point> points;
  std::vector<std::size_t> lineStarts;

  std::size_t LineCount() const { return lineStarts.size(); }
  std::span<const Point> Line(std::size_t i) const;
};

// The view's points with x in [x0, x1] across `columns` pixel columns of
// equal width (at least one), plus the nearest point beyond each end so the
// line runs on to the edge of the plot. Points without a value are not
// drawn. No line joins two points across a break (FindBreaks); a column
// holding a break keeps its four points on each side of it. The cost is a
// binary search and one pass over the points in range.
ThinnedLines ThinToColumns(const SeriesView& view, double x0, double x1, int columns,
                           std::span<const std::size_t> breaks = {});

}  // namespace qelta::series
