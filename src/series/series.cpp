#include "series/series.h"

#include <algorithm>
#include <cmath>

namespace qelta::series {
namespace {

// The first slot whose x is not below x (or, with inclusive, above x).
std::size_t FirstSlotPast(const SeriesView& view, double x, bool inclusive) {
  std::size_t low = 0, high = view.Size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const double at = view.XAt(mid);
    if (at < x || (inclusive && at == x)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

}  // namespace

std::vector<std::uint32_t> OrderByX(std::span<const double> xs) {
  std::vector<std::uint32_t> order;
  order.reserve(xs.size());
  bool sorted = true;
  for (std::uint32_t i = 0; i < xs.size(); ++i) {
    if (std::isnan(xs[i])) continue;
    if (!order.empty() && xs[i] < xs[order.back()]) sorted = false;
    order.push_back(i);
  }
  if (!sorted) {
    std::stable_sort(order.begin(), order.end(), [xs](std::uint32_t a, std::uint32_t b) { return xs[a] < xs[b]; });
  }
  return order;
}

SlotRange SlotsBetween(const SeriesView& view, double x0, double x1) {
  // NaN ends compare false everywhere and would give a meaningless range.
  if (std::isnan(x0) || std::isnan(x1) || x1 < x0) return {};
  const std::size_t begin = FirstSlotPast(view, x0, false);
  return {begin, std::max(begin, FirstSlotPast(view, x1, true))};
}

}  // namespace qelta::series
