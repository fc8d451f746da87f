#include "ui/chart/segment_lines.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <algorithm>

namespace qelta::ui {

SegmentLines::SegmentLines(QChart* chart, QAbstractAxis* x, QAbstractAxis* y) : m_chart(chart), m_x(x), m_y(y) {
  Grow();
}

QLineSeries* SegmentLines::Grow() {
  auto* line = new QLineSeries;
  m_chart->addSeries(line);
  line->attachAxis(m_x);
  line->attachAxis(m_y);
  // Every line of the series looks like its first, not like the theme's
  // next series.
  if (m_penSet) {
    line->setPen(m_pen);
  } else if (!m_lines.empty()) {
    line->setPen(m_lines.front()->pen());
  }
  line->setVisible(m_visible);
  line->setPointsVisible(m_pointsVisible);
  // The legend names the series once, by its first line.
  if (!m_lines.empty()) {
    for (QLegendMarker* marker : m_chart->legend()->markers(line)) marker->setVisible(false);
  }
  m_lines.push_back(line);
  return line;
}

void SegmentLines::Show(const series::ThinnedLines& lines) {
  m_drawn = lines.points;
  const std::size_t count = std::min(lines.LineCount(), MaxLines);
  while (m_lines.size() < count) Grow();
  for (std::size_t i = 0; i < count; ++i) {
    // The last line allowed takes every line left over.
    const std::size_t begin = lines.lineStarts[i];
    const std::size_t end = i + 1 < count ? lines.lineStarts[i + 1] : lines.points.size();
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(end - begin));
    for (std::size_t p = begin; p < end; ++p) points.append(QPointF(lines.points[p].x, lines.points[p].y));
    m_lines[i]->replace(points);
  }
  for (std::size_t i = count; i < m_shown; ++i) m_lines[i]->clear();
  if (count == 0 && m_lines.front()->count() > 0) m_lines.front()->clear();
  m_shown = count;
}

void SegmentLines::Clear() { Show({}); }

void SegmentLines::SetVisible(bool visible) {
  m_visible = visible;
  for (QLineSeries* line : m_lines) line->setVisible(visible);
}

void SegmentLines::SetPen(const QPen& pen) {
  m_pen = pen;
  m_penSet = true;
  for (QLineSeries* line : m_lines) line->setPen(pen);
}

void SegmentLines::SetPointsVisible(bool visible) {
  if (visible == m_pointsVisible) return;
  m_pointsVisible = visible;
  for (QLineSeries* line : m_lines) line->setPointsVisible(visible);
}

void SegmentLines::SetName(const QString& name) { m_lines.front()->setName(name); }

QList<QPointF> SegmentLines::DrawnPoints() const {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(m_drawn.size()));
  for (const series::Point& p : m_drawn) points.append(QPointF(p.x, p.y));
  return points;
}

}  // namespace qelta::ui
