#pragma once

#include <QList>
#include <QPen>
#include <QPointF>
#include <cstddef>
#include <vector>

#include "series/thinning.h"

class QAbstractAxis;
class QChart;
class QLineSeries;

namespace qelta::ui {

// One data series drawn as the separate lines thinning hands back, one
// QLineSeries each: Qt's line series cannot leave a hole, and a gap must
// not look like data. The line series stay in the chart and are reused, so
// a series without gaps redraws at the cost of one. Past MaxLines lines in
// view (a year of passes zoomed out, where a pass is narrower than its
// gaps are wide) the rest are joined into the last one.
class SegmentLines {
 public:
  static constexpr std::size_t MaxLines = 256;

  SegmentLines(QChart* chart, QAbstractAxis* x, QAbstractAxis* y);

  void Show(const series::ThinnedLines& lines);
  void Clear();
  void SetVisible(bool visible);
  void SetPen(const QPen& pen);
  void SetPointsVisible(bool visible);
  void SetName(const QString& name);

  // The first line; the legend and the axes' mapping go by it.
  QLineSeries* First() const { return m_lines.front(); }
  std::size_t LinesShown() const { return m_shown; }
  QLineSeries* LineAt(std::size_t i) const { return m_lines[i]; }
  // Every drawn point in x order, as thinning chose them.
  const std::vector<series::Point>& Drawn() const { return m_drawn; }
  QList<QPointF> DrawnPoints() const;

 private:
  QLineSeries* Grow();

  QChart* m_chart;
  QAbstractAxis* m_x;
  QAbstractAxis* m_y;
  std::vector<QLineSeries*> m_lines;
  std::vector<series::Point> m_drawn;
  std::size_t m_shown = 0;
  QPen m_pen;
  bool m_penSet = false;
  bool m_visible = true;
  bool m_pointsVisible = false;
};

}  // namespace qelta::ui
