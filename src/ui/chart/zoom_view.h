#pragma once

#include <QChartView>
#include <optional>

#include "ui/chart/chart_scale.h"

class QAbstractSeries;

namespace qelta::ui {

// The gestures both charts share. Dragging a rectangle with the left button
// zooms into it; a double-click, Home or Reset shows everything; the wheel
// zooms x about the mouse; a drag with Shift (or the middle button) pans
// x; the arrow keys pan and + and - zoom about the middle. A left click
// that is no drag and a right-click are the chart's own.
class ZoomView : public QChartView {
  Q_OBJECT

 public:
  explicit ZoomView(QChart* chart, QWidget* parent = nullptr);

  virtual void ResetZoom() = 0;
  virtual AxisRange VisibleX() const = 0;
  // Zooms into the rectangle a rubber band drew (view coordinates).
  virtual void ZoomTo(QRectF viewRect) = 0;
  // Shows x over factor times the width in view, anchor staying put.
  void ZoomX(double factor, double anchor);
  // Moves x by share of the width in view (negative: to the left).
  void PanX(double share);
  // Shows x with the y ranges kept.
  virtual void ShowX(AxisRange x) = 0;

 protected:
  // A series on the x axis, for mapping view positions to values.
  virtual QAbstractSeries* MappingSeries() const = 0;
  // A left click at pos (view coordinates) that was not a drag.
  virtual void Clicked(QPointF pos);
  // A right-click at globalPos.
  virtual void MenuAt(QPoint globalPos);
  // The x value under pos (view coordinates).
  double XAt(QPointF pos) const;

  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  bool Panning() const { return m_panFrom.has_value(); }

 private:
  std::optional<QPointF> m_panFrom;
  QPointF m_pressPos;
};

}  // namespace qelta::ui
