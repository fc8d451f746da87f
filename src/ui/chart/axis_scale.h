#pragma once

#include "ui/chart/chart_scale.h"

class QValueAxis;

namespace qelta::ui {

// Sets an axis' range and tick interval together. Qt lays out one label per
// tick on every change of either, so an interval that met a range far wider
// than the one it was chosen for (a new log's fine interval over the old
// log's wide range, or the reverse) would make millions of labels. While
// both change the axis holds Qt's fixed, small tick count; the interval
// only takes over once the range it was chosen for is in place.
// Whole-number scales tick on whole numbers only; hex ones also label them
// in hex, as the channel's box shows its value.
enum class TickForm { Fraction, Whole, Hex };

void SetAxisScale(QValueAxis* axis, AxisRange range, int targetTicks, TickForm form);

}  // namespace qelta::ui
