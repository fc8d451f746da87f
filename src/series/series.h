#pragma once

// A chart's points as the chart foundation sees them: columns of x and y
// owned by the caller, walked in x order. Both charts keep their values by
// record or by beacon and only sort an index list by x, so the view reads
// through that list instead of asking for sorted copies.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qelta::series {

struct Point {
  double x = 0, y = 0;
  std::uint32_t index = 0;  // the point's place in the caller's columns
};

// Slot s is the s-th point in x order. ys may hold NaN: no value there.
// With order empty the slots are the indices themselves, and xs must then
// be non-decreasing and free of NaN; otherwise order lists the indices
// sorted by x (OrderByX), leaving out those without an x.
struct SeriesView {
  std::span<const double> xs;
  std::span<const double> ys;
  std::span<const std::uint32_t> order;

  std::size_t Size() const { return order.empty() ? xs.size() : order.size(); }
  std::uint32_t IndexAt(std::size_t slot) const {
    return order.empty() ? static_cast<std::uint32_t>(slot) : order[slot];
  }
  double XAt(std::size_t slot) const { return xs[IndexAt(slot)]; }
  double YAt(std::size_t slot) const { return ys[IndexAt(slot)]; }
  Point PointAt(std::size_t slot) const {
    const std::uint32_t i = IndexAt(slot);
    return {xs[i], ys[i], i};
  }
};

// Slots [begin, end).
struct SlotRange {
  std::size_t begin = 0, end = 0;
  std::size_t Size() const { return end > begin ? end - begin : 0; }
};

// The indices with an x (not NaN), sorted by x; ties keep index order.
// Already sorted columns, the usual case, cost one pass.
std::vector<std::uint32_t> OrderByX(std::span<const double> xs);

// The slots whose x lies in [x0, x1], found by binary search.
SlotRange SlotsBetween(const SeriesView& view, double x0, double x1);

}  // namespace qelta::series
