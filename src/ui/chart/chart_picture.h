#pragma once

// A chart saved as a picture for a report: PNG, or SVG that stays sharp at
// any size, with a title line above the chart saying what it shows (the
// channels and units, the range in view, where the data came from), since
// a picture travels without the window that explained it.

#include <QString>

#include "ui/chart/chart_scale.h"
#include "ui/chart/time_axis.h"

class QChartView;

namespace qelta::ui {

enum class PictureFormat { Png, Svg };

// SVG for a path ending in ".svg" (any case), PNG otherwise.
PictureFormat PictureFormatOf(const QString& path);

// path, with ".svg" or ".png" added unless it already names format.
QString WithSuffix(const QString& path, PictureFormat format);

// Writes the chart on view with titleLine above it, complete or not at all;
// the status line's text for it.
QString SaveChartPicture(QChartView* view, const QString& titleLine, const QString& path);

// The range in view for the title line: UTC times, satellite times, or
// "<countName> <first> to <last>" on a count axis.
QString RangeText(const TimeScale& scale, AxisRange range, const QString& countName);

// What the Save dialogs offer: both formats, PNG first.
QString PictureFilter();

}  // namespace qelta::ui
