#pragma once

// The numbers behind a readable chart: which points to draw when there are
// more records than pixel columns, and where the axis ticks go.

#include <QList>
#include <QPointF>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qelta::ui {

// The points for records first to last (1-based, inclusive; values[0] is
// record 1, drawn at x 1) across `columns` pixel columns. Few records give
// all their points; many give, per column, its lowest and its highest point
// in record order, so every peak and dip of the series stays visible.
QList<QPointF> ThinMinMax(std::span<const double> values, std::size_t first, std::size_t last, int columns);

// The same over records placed at other x: slot s (1-based, first to last)
// is record order[s - 1] + 1, drawn at xs[order[s - 1]]; order sorts by x.
QList<QPointF> ThinMinMaxPlaced(std::span<const double> values, std::span<const double> xs,
                                std::span<const std::uint32_t> order, std::size_t first, std::size_t last, int columns);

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
