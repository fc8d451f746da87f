#pragma once

// Where a chart's line must stop: a line drawn across hours without a
// beacon would claim values nobody received.

#include <cstddef>
#include <span>
#include <vector>

#include "series/series.h"

namespace qelta::series {

// Record number and archive order count beacons: neighbours there are
// always joined. Time axes break at gaps.
enum class AxisKind { Time, Count };

struct GapRule {
  // A spacing more than factor times the typical one is a gap. Losing a
  // beacon or two near the horizon is not; the hour between passes is.
  double factor = 5;
  // How many spacings on each side tell what is typical there (1 to 64).
  std::size_t window = 8;
};

// The slots that start a new line (slot s: no line from s - 1 to s), in
// ascending order. On a time axis: the gaps found by rule plus
// explicitBreaks (slots where a new log or pass begins, any order; 0 and
// slots past the end are ignored). On a count axis: none at all.
std::vector<std::size_t> FindBreaks(const SeriesView& view, AxisKind kind,
                                    std::span<const std::size_t> explicitBreaks = {}, GapRule rule = {});

// The runs of slots that breaks (ascending) cut [0, count) into.
std::vector<SlotRange> Segments(std::size_t count, std::span<const std::size_t> breaks);

}  // namespace qelta::series
