#pragma once

// A chart saved as a picture for a report: PNG, or SVG that stays sharp at
// any size, with a title line above the chart saying what it shows (the
// channels and units, the range in view, where the data came from), since
// a picture travels without the window that explained it.

#include <QString>
#include <QStringList>
#include <functional>

#include "ui/chart/chart_scale.h"
#include "ui/chart/time_axis.h"

class QChartView;
class QWidget;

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

// The name a Save dialog offers for a picture of subjects (channel names,
// units in brackets left out) from the file source: beside it, named after
// it and the channels ("pass-curr_solar_cell_1.png"); in the home folder
// after the subjects alone when source is no file there (a server, nothing
// loaded), "chart" when there are none either.
QString SuggestedPicturePath(const QString& source, const QStringList& subjects, PictureFormat format);

// Asks where to save a chart's picture, offering suggested; empty when
// cancelled.
using PictureDialog = std::function<QString(QWidget* parent, const QString& suggested)>;
QString AskForPicturePath(QWidget* parent, const QString& suggested);

}  // namespace qelta::ui
