#pragma once

#include <QList>
#include <QPen>
#include <QPointF>
#include <cstddef>
#include <vector>

#include "series/pass_bands.h"
#include "series/thinning.h"

class QChart;
class QLineSeries;
class QValueAxis;

namespace qelta::ui {

class SeriesItem;

// One data series drawn as the separate lines thinning hands back, or as
// the band of per-pass minimum and maximum with the mean as its line, all
// by one item over the plot area: Qt's line series cannot leave a hole, and
// one series per line costs a chart item each, tens of thousands over a
// year of passes. A line series without points stays in the chart for the
// legend, the pen and the axes that map the item's values to pixels.
class SegmentLines {
 public:
  SegmentLines(QChart* chart, QValueAxis* x, QValueAxis* y);

  void Show(const series::ThinnedLines& lines);
  // The bands, with their runs starting at bandStarts (ascending; the first
  // run starts at 0 whether listed or not).
  void ShowBands(std::vector<series::PassBand> bands, const std::vector<std::size_t>& bandStarts);
  void Clear();
  void SetVisible(bool visible);
  void SetPen(const QPen& pen);
  void SetPointsVisible(bool visible);
  void SetName(const QString& name);

  // The legend's series; the axes' mapping goes by it. It holds no points.
  QLineSeries* First() const { return m_legend; }
  // The lines (runs without a gap) on view, bands included.
  std::size_t LinesShown() const { return m_lineStarts.size(); }
  std::vector<series::Point> LineAt(std::size_t i) const;
  // Every drawn point in x order, as thinning chose them; with bands, each
  // band's mean.
  const std::vector<series::Point>& Drawn() const { return m_drawn; }
  QList<QPointF> DrawnPoints() const;
  // The bands on view; empty while lines are.
  const std::vector<series::PassBand>& Bands() const { return m_bands; }
  bool PointsVisible() const { return m_pointsVisible; }
  // The drawn point nearest pos (chart coordinates) within radius pixels:
  // its place in Drawn(), or Drawn().size() for none.
  std::size_t NearestDrawn(QPointF pos, double radius) const;

 private:
  friend class SeriesItem;

  QChart* m_chart;
  QValueAxis* m_x;
  QValueAxis* m_y;
  QLineSeries* m_legend;
  SeriesItem* m_item;
  std::vector<series::Point> m_drawn;
  std::vector<std::size_t> m_lineStarts;
  std::vector<series::PassBand> m_bands;
  bool m_pointsVisible = false;
};

}  // namespace qelta::ui
