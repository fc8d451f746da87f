#include "ui/chart/segment_lines.h"

#include <QChart>
#include <QGraphicsObject>
#include <QLineSeries>
#include <QPaintEngine>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace qelta::ui {
namespace {

// Over the grid and axes, under the cursor and hover marker (series items).
constexpr double ItemZ = 3.5;
constexpr double MarkerRadius = 3.5;
constexpr int BandAlpha = 60;
// A band standing alone (a pass apart from the others) is drawn at least
// this wide, and its mean as a tick across it, so that it shows as a bar.
constexpr double LoneBandPixels = 3;
constexpr double LoneMeanPixels = 7;

}  // namespace

// Paints the owner's lines and bands, mapped straight from the axes'
// ranges to the plot area: the same mapping Qt's series use, without a
// series' cost per point.
class SeriesItem : public QGraphicsObject {
 public:
  SeriesItem(const SegmentLines& owner, QChart* chart) : QGraphicsObject(chart), m_owner(owner), m_chart(chart) {
    setZValue(ItemZ);
    m_area = chart->plotArea();
    QObject::connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
      // Must precede the change to m_area, which boundingRect returns, or the scene would keep the
      // item indexed under its old rectangle.
      prepareGeometryChange();
      m_area = area;
      update();
    });
    for (QValueAxis* axis : {owner.m_x, owner.m_y}) {
      QObject::connect(axis, &QValueAxis::rangeChanged, this, [this] { update(); });
    }
  }

  QRectF boundingRect() const override { return m_area; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    const QValueAxis& x = *m_owner.m_x;
    const QValueAxis& y = *m_owner.m_y;
    if (m_owner.m_drawn.empty() || m_area.isEmpty() || !(x.max() > x.min()) || !(y.max() > y.min())) return;
    const double sx = m_area.width() / (x.max() - x.min()), sy = m_area.height() / (y.max() - y.min());
    const double left = m_area.left() - x.min() * sx, bottom = m_area.bottom() + y.min() * sy;
    const auto at = [&](double px, double py) { return QPointF(left + px * sx, bottom - py * sy); };
    const QPen pen = m_owner.m_legend->pen();
    painter->save();
    painter->setClipRect(m_area);
    if (!m_owner.m_bands.empty()) PaintBands(*painter, at, pen.color());
    painter->setPen(pen);
    QPolygonF line;
    for (std::size_t i = 0; i < m_owner.LinesShown(); ++i) {
      const std::size_t begin = m_owner.m_lineStarts[i];
      const std::size_t end = i + 1 < m_owner.LinesShown() ? m_owner.m_lineStarts[i + 1] : m_owner.m_drawn.size();
      if (end - begin == 1 && !m_owner.m_bands.empty()) {
        const series::PassBand& band = m_owner.m_bands[begin];
        painter->drawLine(Widened(at(band.firstX, band.meanY), at(band.lastX, band.meanY), LoneMeanPixels));
        continue;
      }
      line.clear();
      for (std::size_t p = begin; p < end; ++p) line.append(at(m_owner.m_drawn[p].x, m_owner.m_drawn[p].y));
      DrawLine(*painter, line);
    }
    if (m_owner.m_pointsVisible) {
      painter->setBrush(pen.color());
      for (const series::Point& p : m_owner.m_drawn) painter->drawEllipse(at(p.x, p.y), MarkerRadius, MarkerRadius);
    }
    painter->restore();
  }

 private:
  // On pixels, segment by segment: stroking a long zigzag as one wide path
  // costs the raster engine far more than its segments one by one. A
  // picture keeps the run as one line.
  static void DrawLine(QPainter& painter, const QPolygonF& line) {
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
      painter.drawPolyline(line);
      return;
    }
    // A line of one point has no segment, so the loop below would draw nothing for it.
    if (line.size() == 1) painter.drawPoint(line.front());
    for (qsizetype i = 1; i < line.size(); ++i) painter.drawLine(line[i - 1], line[i]);
  }

  // Each run of bands as one shape: along the maxima, back along the minima.
  template <typename At>
  void PaintBands(QPainter& painter, const At& at, QColor colour) {
    colour.setAlpha(BandAlpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const auto& bands = m_owner.m_bands;
    QPolygonF shape;
    for (std::size_t i = 0; i < m_owner.LinesShown(); ++i) {
      const std::size_t begin = m_owner.m_lineStarts[i];
      const std::size_t end = i + 1 < m_owner.LinesShown() ? m_owner.m_lineStarts[i + 1] : bands.size();
      if (end - begin == 1) {
        const QLineF top = Widened(at(bands[begin].firstX, bands[begin].maxY),
                                   at(bands[begin].lastX, bands[begin].maxY), LoneBandPixels);
        const QPointF bottom = at(bands[begin].lastX, bands[begin].minY);
        painter.setPen(QPen(colour, 1));  // one of a single value is at least a hairline
        painter.drawRect(QRectF(top.p1(), QPointF(top.p2().x(), bottom.y())).normalized());
        painter.setPen(Qt::NoPen);
        continue;
      }
      shape.clear();
      for (std::size_t b = begin; b < end; ++b) shape.append(at(bands[b].firstX, bands[b].maxY));
      for (std::size_t b = end; b-- > begin;) shape.append(at(bands[b].lastX, bands[b].minY));
      painter.drawPolygon(shape);
    }
  }

  // The level line from left to right, widened about its middle to at least
  // `pixels`.
  static QLineF Widened(QPointF left, QPointF right, double pixels) {
    const double grow = std::max(0.0, (pixels - (right.x() - left.x())) / 2);
    return {left - QPointF(grow, 0), right + QPointF(grow, 0)};
  }

  const SegmentLines& m_owner;
  QChart* m_chart;
  QRectF m_area;
};

SegmentLines::SegmentLines(QChart* chart, QValueAxis* x, QValueAxis* y)
    : m_chart(chart), m_x(x), m_y(y), m_legend(new QLineSeries) {
  // The series has to be in the chart before an axis can be attached to it; the chart then owns
  // it.
  m_chart->addSeries(m_legend);
  m_legend->attachAxis(m_x);
  m_legend->attachAxis(m_y);
  m_item = new SeriesItem(*this, chart);
}

void SegmentLines::Show(const series::ThinnedLines& lines) {
  m_drawn = lines.points;
  m_lineStarts = lines.lineStarts;
  m_bands.clear();
  m_item->update();
}

void SegmentLines::ShowBands(std::vector<series::PassBand> bands, const std::vector<std::size_t>& bandStarts) {
  m_bands = std::move(bands);
  m_drawn.clear();
  m_drawn.reserve(m_bands.size());
  // One point per band, in the same order, so that the line starts index both vectors.
  for (const series::PassBand& band : m_bands) m_drawn.push_back({band.x, band.meanY, band.firstIndex});
  m_lineStarts.clear();
  if (!m_bands.empty()) m_lineStarts.push_back(0);
  for (const std::size_t start : bandStarts) {
    // 0 is already in, and a start at the end would open an empty line: with 5 bands, {0, 3, 5}
    // leaves {0, 3}.
    if (start > 0 && start < m_bands.size()) m_lineStarts.push_back(start);
  }
  m_item->update();
}

void SegmentLines::Clear() { Show({}); }

void SegmentLines::SetVisible(bool visible) {
  m_legend->setVisible(visible);
  m_item->setVisible(visible);
}

void SegmentLines::SetPen(const QPen& pen) {
  // The item takes its pen from the legend series when it paints, hence the repaint request that
  // follows.
  m_legend->setPen(pen);
  m_item->update();
}

void SegmentLines::SetPointsVisible(bool visible) {
  if (visible == m_pointsVisible) return;
  m_pointsVisible = visible;
  m_item->update();
}

void SegmentLines::SetName(const QString& name) { m_legend->setName(name); }

std::vector<series::Point> SegmentLines::LineAt(std::size_t i) const {
  const std::size_t begin = m_lineStarts[i];
  const std::size_t end = i + 1 < m_lineStarts.size() ? m_lineStarts[i + 1] : m_drawn.size();
  return {m_drawn.begin() + static_cast<std::ptrdiff_t>(begin), m_drawn.begin() + static_cast<std::ptrdiff_t>(end)};
}

QList<QPointF> SegmentLines::DrawnPoints() const {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(m_drawn.size()));
  for (const series::Point& p : m_drawn) points.append(QPointF(p.x, p.y));
  return points;
}

std::size_t SegmentLines::NearestDrawn(QPointF pos, double radius) const {
  const QRectF area = m_chart->plotArea();
  if (m_drawn.empty() || area.isEmpty() || !(m_x->max() > m_x->min()) || !(m_y->max() > m_y->min())) {
    return m_drawn.size();
  }
  const double sx = area.width() / (m_x->max() - m_x->min()), sy = area.height() / (m_y->max() - m_y->min());
  // Drawn points are in x order: only those within radius of x are looked at.
  const double low = m_x->min() + (pos.x() - radius - area.left()) / sx;
  // With sx at 20 pixels per unit, a radius of 5 reaches 0.25 to either side.
  const double high = m_x->min() + (pos.x() + radius - area.left()) / sx;
  const auto first =
      std::lower_bound(m_drawn.begin(), m_drawn.end(), low, [](const series::Point& p, double x) { return p.x < x; });
  std::size_t best = m_drawn.size();
  double bestDistance = radius * radius;
  for (auto it = first; it != m_drawn.end() && it->x <= high; ++it) {
    const double dx = area.left() + (it->x - m_x->min()) * sx - pos.x();
    const double dy = area.bottom() - (it->y - m_y->min()) * sy - pos.y();
    // On a tie the later point wins, and one exactly radius away still counts.
    if (dx * dx + dy * dy <= bestDistance) {
      bestDistance = dx * dx + dy * dy;
      best = static_cast<std::size_t>(it - m_drawn.begin());
    }
  }
  return best;
}

}  // namespace qelta::ui
