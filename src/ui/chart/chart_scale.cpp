/*
 * Picks round tick steps, the decimals to print them with, and value ranges with some air around
 * the data.
 */
#include "ui/chart/chart_scale.h"

#include <algorithm>
#include <cmath>

namespace qelta::ui {
namespace {

constexpr double MarginShare = 0.05;
constexpr int MaxDecimals = 6;

}  // namespace

double NiceStep(double rawStep) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    // A raw step of 30 passes over 10 and 20 and gives 50; the tolerance keeps rounding error from
    // pushing an exact 20 up to 50.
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
    // A flat series at 100 gets 95 to 105, one at 3 gets 2 to 4.
    const double band = std::max(1.0, std::abs(*low) * MarginShare);
    return {*low - band, *high + band};
  }
  return {*low - span * MarginShare, *high + span * MarginShare};
}

}  // namespace qelta::ui
