#pragma once

#include <QChartView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/channel_catalogue.h"
#include "series/series.h"
#include "ui/chart/chart_picture.h"
#include "ui/chart/chart_scale.h"
#include "ui/chart/segment_lines.h"
#include "ui/chart/time_axis.h"
#include "ui/chart/zoom_view.h"

class QCategoryAxis;
class QChart;
class QLineSeries;
class QMenu;
class QScatterSeries;
class QValueAxis;

namespace qelta::ui {

// The frame caption over a channel's chart: name (trailing blanks kept),
// "[ ", unit, " ]".
QString ChartCaption(int channel);

// Where each record stands on the x axis when it is not its number: xs[i]
// for record i + 1 (NaN: not charted), and how x reads as time (the axis
// then ticks and titles itself), or else the axis' title.
struct XPlacement {
  std::vector<double> xs;
  QString title;
  TimeScale scale;
};

// When record n (1-based) was received, in ms since 1970-01-01 UTC, if known.
using ReceptionTimes = std::function<std::optional<std::int64_t>(std::size_t record)>;

using SavePngDialog = PictureDialog;

// One channel over all records: x is the record number unless a placement
// says otherwise. Long series are thinned to the pixel columns in view; on
// a time axis no line crosses a gap in the records;
// hovering shows the point nearest the mouse, a click picks the nearest
// record, the zoom gestures are those of every chart (ZoomView) and a
// right-click offers showing everything and saving a picture. A vertical
// cursor marks the record on view.
class ChannelChart : public ZoomView {
  Q_OBJECT

 public:
  explicit ChannelChart(QWidget* parent = nullptr);
  ~ChannelChart() override;

  // values[i] is record i + 1; unit and kind write the hover text.
  void ShowSeries(std::vector<double> values, const QString& unit, DisplayKind kind, char decimalSeparator);
  // Used from the next ShowSeries on while it has one x per value; an empty
  // placement is the record number.
  void SetPlacement(XPlacement placement);
  // The cursor on record (1-based; 0 hides it). A zoomed view that does not
  // hold the record pans to it.
  void SetCursor(std::size_t record);
  std::size_t CursorRecord() const { return m_cursorRecord; }
  QLineSeries* Cursor() const { return m_cursor; }
  // The point nearest pos on screen within a few pixels, or 0.
  std::size_t HoverRecordAt(QPointF pos) const;
  // Writes the chart as a PNG or (path ending in .svg) SVG file, complete or
  // not at all, under its title line; the status line's text for it.
  QString SavePicture(const QString& path);
  // What the picture's title line names: the channel (its caption) and
  // where the records came from.
  void SetSubject(const QString& caption, const QString& source);
  // "<caption> | <range in view> | <source>".
  QString PictureTitle() const;
  void SetSavePngDialog(SavePngDialog dialog) { m_savePngDialog = std::move(dialog); }
  // Where the hover text finds each record's reception time.
  void SetReceptionTimes(ReceptionTimes times) { m_receptionTimes = std::move(times); }
  QMenu* ContextMenu() const { return m_menu; }
  void ResetZoom() override;
  AxisRange VisibleX() const override;
  void ShowX(AxisRange x) override;
  // A record received while the chart is on view: the full range grows to
  // hold it; a zoomed view stays where the user put it.
  void AppendValue(double value);
  bool IsZoomed() const;
  // The ranges the user zoomed to, to be shown again over a series given
  // anew (a live pass on a time axis); nothing while all is on view.
  std::optional<std::pair<AxisRange, AxisRange>> ZoomedRanges() const;
  void ShowRanges(const std::pair<AxisRange, AxisRange>& ranges) { ShowRange(ranges.first, ranges.second); }
  // Zooms into the rectangle a rubber band drew (view coordinates).
  void ZoomTo(QRectF viewRect) override;

  std::size_t PointCount() const { return m_values.size(); }
  // Hands back the values' buffer for the next ShowSeries to reuse; the
  // chart must be given a series again right after.
  std::vector<double> TakeValues() { return std::move(m_values); }
  // "#n: value unit" for record n (1-based), then ", received <UTC time>"
  // when it has one.
  QString PointText(std::size_t record) const;
  // The record whose x lies nearest pos (view coordinates), if pos is over
  // the plot and the chart holds records.
  std::size_t RecordAt(QPointF pos) const;
  // The series' legend entry on the chart's axes; Lines holds what is drawn.
  QLineSeries* Series() const { return m_lines->First(); }
  const SegmentLines& Lines() const { return *m_lines; }
  // The records' x and values as the chart foundation reads them.
  series::SeriesView View() const;
  // The slots (in x order) where a line stops at a gap.
  const std::vector<std::size_t>& Breaks() const { return m_breaks; }
  int Columns() const;
  QValueAxis* AxisX() const { return m_axisX; }
  QValueAxis* AxisY() const { return m_axisY; }
  // The x axis on view while records are placed on a time scale.
  QCategoryAxis* TimeAxis() const { return m_timeAxis; }

 signals:
  // A click (not a drag) on the plot picked record.
  void recordClicked(std::size_t record);
  // What became of a Save chart as PNG.
  void saved(const QString& message);

 protected:
  QAbstractSeries* MappingSeries() const override;
  void Clicked(QPointF pos) override;
  void MenuAt(QPoint globalPos) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnRangeChanged();
  void OnSavePicture(PictureFormat format);
  void PlaceCursor();
  void BuildContextMenu();
  // Records in plot order: by number, or by x when placed.
  std::size_t PlotCount() const;
  std::size_t RecordAtSlot(std::size_t slot) const;
  double XOf(std::size_t record) const;
  // Slots [first, last) whose x lies in [low, high].
  std::pair<std::size_t, std::size_t> SlotsBetween(double low, double high) const;
  // The narrowest x range a zoom shows.
  double MinZoomWidth() const;
  bool Placed() const { return !m_order.empty() || !m_placement.xs.empty(); }
  void ShowRange(AxisRange x, AxisRange y);
  void FitFullRange();
  void Refill();
  void ShowHover(QPointF pos, QPoint globalPos);
  void HideHover();

  void FindGaps();

  QChart* m_chart;
  QScatterSeries* m_marker;
  QLineSeries* m_cursor;
  QMenu* m_menu = nullptr;
  SavePngDialog m_savePngDialog;
  ReceptionTimes m_receptionTimes;
  QValueAxis* m_axisX;
  QValueAxis* m_axisY;
  QCategoryAxis* m_timeAxis;
  std::unique_ptr<SegmentLines> m_lines;
  std::vector<double> m_values;
  // Record numbers as x, for the foundation's view of an unplaced series.
  std::vector<double> m_recordXs;
  std::vector<std::size_t> m_breaks;
  XPlacement m_placement;
  // Placed records (x not NaN) sorted by x; empty when x is the number.
  std::vector<std::uint32_t> m_order;
  std::size_t m_cursorRecord = 0;
  AxisRange m_fullX;
  AxisRange m_fullY;
  QString m_unit;
  QString m_caption;
  QString m_source;
  DisplayKind m_kind = DisplayKind::Fixed;
  char m_separator = '.';
  bool m_hoverShown = false;
  bool m_refilling = false;
  bool m_scaling = false;
};

}  // namespace qelta::ui
