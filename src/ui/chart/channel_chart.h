#pragma once

#include <QChartView>
#include <QString>
#include <cstddef>
#include <vector>

#include "model/channel_catalogue.h"
#include "ui/chart/chart_scale.h"

class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace qelta::ui {

// The frame caption over a channel's chart: name (trailing blanks kept),
// "[ ", unit, " ]".
QString ChartCaption(int channel);

// One channel over all records: x is the record number. Long series are
// thinned to the pixel columns in view; hovering shows the nearest record's
// number and value, dragging a rectangle zooms in, a double-click or a
// right-click shows everything again.
class ChannelChart : public QChartView {
  Q_OBJECT

 public:
  explicit ChannelChart(QWidget* parent = nullptr);

  // values[i] is record i + 1; unit and kind write the hover text.
  void ShowSeries(std::vector<double> values, const QString& unit, DisplayKind kind, char decimalSeparator);
  void ResetZoom();
  // A record received while the chart is on view: the full range grows to
  // hold it; a zoomed view stays where the user put it.
  void AppendValue(double value);
  bool IsZoomed() const;
  // Zooms into the rectangle a rubber band drew (view coordinates).
  void ZoomTo(QRectF viewRect);

  std::size_t PointCount() const { return m_values.size(); }
  // Hands back the values' buffer for the next ShowSeries to reuse; the
  // chart must be given a series again right after.
  std::vector<double> TakeValues() { return std::move(m_values); }
  // "#n: value unit" for record n (1-based).
  QString PointText(std::size_t record) const;
  // The record whose point lies nearest above pos (view coordinates), if pos
  // is over the plot and the chart holds records.
  std::size_t RecordAt(QPointF pos) const;

  QLineSeries* Series() const { return m_series; }
  QValueAxis* AxisX() const { return m_axisX; }
  QValueAxis* AxisY() const { return m_axisY; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnRangeChanged();
  void ShowRange(AxisRange x, AxisRange y);
  void FitFullRange();
  void Refill();
  void ShowHover(QPointF pos, QPoint globalPos);
  void HideHover();

  QChart* m_chart;
  QLineSeries* m_series;
  QScatterSeries* m_marker;
  QValueAxis* m_axisX;
  QValueAxis* m_axisY;
  std::vector<double> m_values;
  AxisRange m_fullX;
  AxisRange m_fullY;
  QString m_unit;
  DisplayKind m_kind = DisplayKind::Fixed;
  char m_separator = '.';
  QPointF m_pressPos;
  bool m_hoverShown = false;
  bool m_refilling = false;
  bool m_scaling = false;
};

}  // namespace qelta::ui
