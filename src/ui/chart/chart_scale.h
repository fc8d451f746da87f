#pragma once

// The numbers behind a readable chart's value axes: where the ticks go and
// how far the range reaches. Which points to draw is the foundation's
// (src/series).

#include <cstddef>
#include <span>

namespace qelta::ui {

// The smallest step of the form 1, 2 or 5 times a power of ten that is at
// least rawStep (rawStep > 0).
double NiceStep(double rawStep);

// Decimals needed to write multiples of step (0.25 gives 2, 5 gives 0).
int StepDecimals(double step);

struct AxisRange {
  double min = 0;
  double max = 1;
};

// The y range for values: their span with a margin on both sides; a flat
// series gets a band around its value.
AxisRange FitWithMargin(std::span<const double> values);

}  // namespace qelta::ui
