/*
 * Finds the extremes and the mean of a run of slots in one walk, for a slot range given directly
 * or looked up from an x range.
 */
#include "series/range_summary.h"

#include <algorithm>
#include <cmath>

namespace qelta::series {

RangeSummary Summarise(const SeriesView& view, SlotRange slots) {
  RangeSummary summary;
  double sum = 0;
  const std::size_t end = std::min(slots.end, view.Size());
  for (std::size_t s = slots.begin; s < end; ++s) {
    const Point p = view.PointAt(s);
    // A point without a value is left out of the x extremes too, so minX to maxX may be narrower
    // than the range asked for.
    if (std::isnan(p.y)) continue;
    if (summary.count == 0) {
      summary.minX = summary.maxX = p.x;
      summary.minY = summary.maxY = p.y;
    }
    summary.minX = std::min(summary.minX, p.x);
    summary.maxX = std::max(summary.maxX, p.x);
    summary.minY = std::min(summary.minY, p.y);
    summary.maxY = std::max(summary.maxY, p.y);
    sum += p.y;
    ++summary.count;
  }
  // With no values the mean keeps its default instead of becoming 0 / 0; callers can tell by
  // count.
  if (summary.count > 0) summary.meanY = sum / static_cast<double>(summary.count);
  return summary;
}

RangeSummary SummariseBetween(const SeriesView& view, double x0, double x1) {
  return Summarise(view, SlotsBetween(view, x0, x1));
}

}  // namespace qelta::series
