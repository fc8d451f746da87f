#pragma once

#include <cstddef>

#include "series/series.h"

namespace qelta::series {

// What a stretch of a series holds, counting only points with a value.
// With count 0 the other fields mean nothing and stay 0.
struct RangeSummary {
  std::size_t count = 0;
  double minX = 0, maxX = 0;
  double minY = 0, maxY = 0;
  double meanY = 0;
};

RangeSummary Summarise(const SeriesView& view, SlotRange slots);

// The points with x in [x0, x1].
RangeSummary SummariseBetween(const SeriesView& view, double x0, double x1);

}  // namespace qelta::series
