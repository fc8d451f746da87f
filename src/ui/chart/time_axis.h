#pragma once

// Time on a chart's x axis as people read it: the foundation's round UTC
// or satellite-clock ticks with their labels, on a category axis laid over
// the value axis the series are plotted against. A QDateTimeAxis would
// divide the range into equal parts wherever they fall ("02:04:37"); a
// category axis takes the round ticks and the labels as chosen.

#include <QString>

#include "series/tick_ladder.h"
#include "ui/chart/chart_scale.h"

class QCategoryAxis;
class QValueAxis;

namespace qelta::ui {

enum class TimeKind { None, Reception, Satellite };

// How a chart's x values read as time: ms since 1970 UTC (reception) or
// ms of the satellite's clock (satellite) are originMs + x * msPerUnit.
struct TimeScale {
  TimeKind kind = TimeKind::None;
  double originMs = 0;
  double msPerUnit = 1;

  double ToMs(double x) const { return originMs + x * msPerUnit; }
  double FromMs(double ms) const { return (ms - originMs) / msPerUnit; }
};

// The ticks over range, for an axis pixels wide, with their values in x
// units. Nothing for TimeKind::None.
series::AxisTicks TimeTicks(const TimeScale& scale, AxisRange range, int pixels);

// The axis title: UTC with the year(s) in view, or the satellite's clock.
QString TimeTitle(const TimeScale& scale, AxisRange range, const series::TimeStep& step);

// Puts ticks on axis as its categories (labels on the tick values) and its
// range; a label that comes twice (the same clock time on another day) is
// kept apart, as the axis keys its categories by label.
void ShowTimeTicks(QCategoryAxis* axis, AxisRange range, const series::AxisTicks& ticks);

// The x axis a chart shows for range: on a time scale the time axis, with
// its ticks and title (the value axis, which the series are plotted
// against, then hides but carries the same title); otherwise the value axis.
void ShowXAxis(QCategoryAxis* timeAxis, QValueAxis* valueAxis, const TimeScale& scale, AxisRange range, int pixels);

}  // namespace qelta::ui
