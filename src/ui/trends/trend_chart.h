#pragma once

#include <QChartView>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/chart/segment_lines.h"
#include "ui/trends/trend_series.h"

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace qelta::ui {

// The beacon a hover found: which channel slot, which beacon.
struct TrendHover {
  int slot = 0;
  std::uint32_t beacon = 0;
};

// Up to four channels of the archive over one x axis, each on a y axis of
// its own (the first and third on the left, the others on the right). The
// series are thinned to the pixel columns in view. Dragging a rectangle
// zooms in, the wheel zooms x about the mouse, the arrow keys and a drag
// with the middle button (or Shift) pan. On a time axis no line crosses a
// gap or joins two logs, Home or a double-click shows
// everything again.
class TrendChart : public QChartView {
  Q_OBJECT

 public:
  explicit TrendChart(QWidget* parent = nullptr);

  // Charts series afresh; keepRange holds the x range the user chose.
  void Show(const TrendSeries* series, bool keepRange);
  void ResetZoom();
  void ZoomX(double factor, double anchor);
  void PanX(double share);

  AxisRange VisibleX() const;
  QValueAxis* AxisX() const { return m_axisX; }
  // The x axis on view on a time scale.
  QCategoryAxis* TimeAxis() const { return m_timeAxis; }
  QValueAxis* AxisY(int slot) const { return m_axisY[static_cast<std::size_t>(slot)]; }
  // The slot's first line (its legend entry); Lines has them all.
  QLineSeries* Line(int slot) const { return Lines(slot).First(); }
  const SegmentLines& Lines(int slot) const { return *m_lines[static_cast<std::size_t>(slot)]; }
  int Columns() const;
  // The drawn point nearest pos within a few pixels.
  std::optional<TrendHover> HoverAt(QPointF pos) const;

 signals:
  // The visible x range changed (zoom, pan, reset, new data).
  void rangeChanged();
  void hovered(std::optional<TrendHover> hover);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowRange(AxisRange x, const std::vector<AxisRange>& ys);
  void Refill();
  void OnAxisChanged();

  const TrendSeries* m_series = nullptr;
  QValueAxis* m_axisX;
  QCategoryAxis* m_timeAxis;
  std::array<QValueAxis*, MaxTrendChannels> m_axisY{};
  std::array<std::unique_ptr<SegmentLines>, MaxTrendChannels> m_lines;
  AxisRange m_fullX;
  std::vector<AxisRange> m_fullY;
  bool m_scaling = false;
  std::optional<QPointF> m_panFrom;
};

}  // namespace qelta::ui
