#pragma once

#include <QChartView>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/chart/segment_lines.h"
#include "ui/chart/zoom_view.h"
#include "ui/trends/trend_series.h"

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace qelta::ui {

// The beacon a hover found: which channel slot, which beacon.
struct TrendHover {
  int slot = 0;
  std::uint32_t beacon = 0;
  // Over a band: the passes it sums up (beacon is their first).
  std::optional<series::PassBand> band;
};

// What of the view a new series keeps: nothing (all of it shown), the
// time range the user zoomed to (other channels: their values in that
// range), or that and the value ranges too (the same channels read again);
// in the order of keeping more.
enum class KeptView { Nothing, Time, TimeAndValues };

// Up to four channels of the archive over one x axis, each on a y axis of
// its own (the first and third on the left, the others on the right). The
// series are thinned to the pixel columns in view, or drawn as per-pass
// bands when a pass is only a few pixels wide. On a time axis no line
// crosses a gap or joins two logs. The zoom gestures are those of every
// chart (ZoomView).
class TrendChart : public ZoomView {
  Q_OBJECT

 public:
  explicit TrendChart(QWidget* parent = nullptr);

  // Charts series afresh, keeping of the view what kept says.
  void Show(const TrendSeries* series, KeptView kept);
  void ResetZoom() override;
  void ZoomTo(QRectF viewRect) override;
  AxisRange VisibleX() const override;
  void ShowX(AxisRange x) override;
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
  QAbstractSeries* MappingSeries() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowRange(AxisRange x, const std::vector<AxisRange>& ys);
  std::vector<AxisRange> FitIn(AxisRange x) const;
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
};

}  // namespace qelta::ui
