#include "ui/chart/chart_scale.h"

#include <algorithm>
#include <cmath>

namespace qelta::ui {
namespace {

constexpr double MarginShare = 0.05;
constexpr int MaxDecimals = 6;

// Slots first..last (1-based) of a series whose slot s has value valueOf(s)
// and x xOf(s).
template <typename ValueOf, typename XOf>
QList<QPointF> Thin(std::size_t first, std::size_t last, int columns, ValueOf valueOf, XOf xOf) {
  QList<QPointF> points;
  const std::size_t count = last - first + 1;
  const std::size_t buckets = static_cast<std::size_t>(std::max(columns, 1));
  if (count <= 2 * buckets) {
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t n = first; n <= last; ++n) points.append(QPointF(xOf(n), valueOf(n)));
    return points;
  }
  points.reserve(static_cast<qsizetype>(2 * buckets));
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t begin = first + count * b / buckets;
    const std::size_t end = first + count * (b + 1) / buckets;  // exclusive
    std::size_t low = begin, high = begin;
    for (std::size_t n = begin; n < end; ++n) {
      if (valueOf(n) < valueOf(low)) low = n;
      if (valueOf(n) > valueOf(high)) high = n;
    }
    const std::size_t a = std::min(low, high), z = std::max(low, high);
    points.append(QPointF(xOf(a), valueOf(a)));
    if (z != a) points.append(QPointF(xOf(z), valueOf(z)));
  }
  return points;
}

}  // namespace

QList<QPointF> ThinMinMax(std::span<const double> values, std::size_t first, std::size_t last, int columns) {
  if (values.empty() || first < 1 || first > last) return {};
  last = std::min(last, values.size());
  return Thin(
      first, last, columns, [values](std::size_t n) { return values[n - 1]; },
      [](std::size_t n) { return static_cast<double>(n); });
}

QList<QPointF> ThinMinMaxPlaced(std::span<const double> values, std::span<const double> xs,
                                std::span<const std::uint32_t> order, std::size_t first, std::size_t last,
                                int columns) {
  if (order.empty() || first < 1 || first > last) return {};
  last = std::min(last, order.size());
  return Thin(
      first, last, columns, [values, order](std::size_t s) { return values[order[s - 1]]; },
      [xs, order](std::size_t s) { return xs[order[s - 1]]; });
}

double NiceStep(double rawStep) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * magnitude >= rawStep * (1 - 1e-9)) return factor * magnitude;
  }
  return 10 * magnitude;
}

int StepDecimals(double step) {
  const int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return std::clamp(decimals, 0, MaxDecimals);
}

AxisRange FitWithMargin(std::span<const double> values) {
  if (values.empty()) return {};
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const double span = *high - *low;
  if (span == 0) {
    const double band = std::max(1.0, std::abs(*low) * MarginShare);
    return {*low - band, *high + band};
  }
  return {*low - span * MarginShare, *high + span * MarginShare};
}

}  // namespace qelta::ui
