#include "ui/chart/channel_chart.h"

#include <QChart>
#include <QHelpEvent>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "format/value_forms.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

// Markers on every point only while they stay apart.
constexpr std::size_t MaxPointsWithMarkers = 60;
constexpr int TargetTicksX = 10;
constexpr int TargetTicksY = 6;
constexpr int FallbackColumns = 800;
constexpr double MinZoomDrag = 6;
constexpr double EndRoom = 0.5;
constexpr double MinZoomRecords = 2;
constexpr double MinZoomWhole = 2;
constexpr double MinZoomShare = 1e-6;

QLocale ChartLocale(char decimalSeparator) {
  QLocale locale = QLocale::system();
  if (locale.decimalPoint() != QString(QChar(decimalSeparator))) locale = QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

// Sets an axis' range and tick interval together. Qt lays out one label per
// tick on every change of either, so an interval that met a range far wider
// than the one it was chosen for (a new log's fine interval over the old
// log's wide range, or the reverse) would make millions of labels. While
// both change the axis holds Qt's fixed, small tick count; the interval
// only takes over once the range it was chosen for is in place.
void SetAxisScale(QValueAxis* axis, AxisRange range, int targetTicks, bool wholeNumbers) {
  double step = NiceStep(std::max(range.max - range.min, 1e-9) / targetTicks);
  if (wholeNumbers) step = std::max(step, 1.0);
  axis->setTickType(QValueAxis::TicksFixed);
  axis->setRange(range.min, range.max);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(StepDecimals(step)));
  axis->setTickType(QValueAxis::TicksDynamic);
}

// The range widened about its middle to at least span.
AxisRange AtLeast(AxisRange range, double span) {
  if (range.max - range.min >= span) return range;
  const double middle = (range.min + range.max) / 2;
  return {middle - span / 2, middle + span / 2};
}

}  // namespace

QString ChartCaption(int channel) {
  const ChannelLabel& label = Channel(channel).label;
  return ToQString(label.Name) + QStringLiteral("[ ") + ToQString(label.Unit) + QStringLiteral(" ]");
}

ChannelChart::ChannelChart(QWidget* parent)
    : QChartView(parent),
      m_chart(new QChart),
      m_series(new QLineSeries),
      m_marker(new QScatterSeries),
      m_axisX(new QValueAxis),
      m_axisY(new QValueAxis) {
  m_chart->legend()->hide();
  m_chart->setBackgroundRoundness(0);
  m_chart->setMargins(QMargins(2, 2, 8, 2));
  m_chart->setLocalizeNumbers(true);
  m_chart->addSeries(m_series);
  m_chart->addSeries(m_marker);
  m_marker->setMarkerSize(10);
  m_marker->setColor(QColor(230, 80, 40));
  m_marker->setBorderColor(Qt::white);
  for (QValueAxis* axis : {m_axisX, m_axisY}) {
    QFont small = axis->labelsFont();
    small.setPointSizeF(7.5);
    axis->setLabelsFont(small);
    axis->setMinorTickCount(0);
  }
  m_chart->addAxis(m_axisX, Qt::AlignBottom);
  m_chart->addAxis(m_axisY, Qt::AlignLeft);
  for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(m_series), static_cast<QAbstractSeries*>(m_marker)}) {
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
  }
  setChart(m_chart);
  setRubberBand(QChartView::RectangleRubberBand);
  setMouseTracking(true);
  connect(m_axisX, &QValueAxis::rangeChanged, this, &ChannelChart::OnRangeChanged);
  connect(m_axisY, &QValueAxis::rangeChanged, this, &ChannelChart::OnRangeChanged);
  ShowSeries({}, QString(), DisplayKind::Fixed, '.');
}

void ChannelChart::ShowSeries(std::vector<double> values, const QString& unit, DisplayKind kind,
                              char decimalSeparator) {
  HideHover();
  m_values = std::move(values);
  m_unit = unit;
  m_kind = kind;
  m_separator = decimalSeparator;
  m_chart->setLocale(ChartLocale(decimalSeparator));
  FitFullRange();
  m_series->setPointsVisible(m_values.size() <= MaxPointsWithMarkers);
  ResetZoom();
}

void ChannelChart::ResetZoom() { ShowRange(m_fullX, m_fullY); }

void ChannelChart::ShowRange(AxisRange x, AxisRange y) {
  m_scaling = true;  // the ranges set here are not the user's
  SetAxisScale(m_axisX, x, TargetTicksX, true);
  SetAxisScale(m_axisY, y, TargetTicksY, m_kind != DisplayKind::Fixed);
  m_scaling = false;
  Refill();
}

void ChannelChart::OnRangeChanged() {
  // A rubber band sets the ranges itself; the ticks follow here.
  if (m_scaling || m_refilling) return;
  ShowRange({m_axisX->min(), m_axisX->max()}, {m_axisY->min(), m_axisY->max()});
}

bool ChannelChart::IsZoomed() const {
  return m_axisX->min() != m_fullX.min || m_axisX->max() != m_fullX.max || m_axisY->min() != m_fullY.min ||
         m_axisY->max() != m_fullY.max;
}

void ChannelChart::AppendValue(double value) {
  const bool zoomed = IsZoomed();
  m_values.push_back(value);
  FitFullRange();
  m_series->setPointsVisible(m_values.size() <= MaxPointsWithMarkers);
  // A user studying a zoomed stretch keeps it; otherwise the new point shows.
  if (zoomed) {
    Refill();
  } else {
    ResetZoom();
  }
}

void ChannelChart::FitFullRange() {
  const double count = static_cast<double>(m_values.size());
  // Half a record of room at both ends keeps the end points' markers whole.
  m_fullX = count >= 2 ? AxisRange{1 - EndRoom, count + EndRoom} : AxisRange{0, 2};
  m_fullY = FitWithMargin(m_values);
}

void ChannelChart::Refill() {
  const int plotWidth = static_cast<int>(m_chart->plotArea().width());
  const int columns = plotWidth > 10 ? plotWidth : FallbackColumns;
  const double first = std::max(1.0, std::floor(m_axisX->min()));
  const double last = std::min(static_cast<double>(m_values.size()), std::ceil(m_axisX->max()));
  m_refilling = true;
  if (last < first) {
    m_series->clear();
  } else {
    m_series->replace(ThinMinMax(m_values, static_cast<std::size_t>(first), static_cast<std::size_t>(last), columns));
  }
  m_refilling = false;
}

QString ChannelChart::PointText(std::size_t record) const {
  if (record < 1 || record > m_values.size()) return {};
  const double value = m_values[record - 1];
  // The chart plots a bit field as its byte, so its text is the number too.
  const DisplayKind kind = m_kind == DisplayKind::Bits ? DisplayKind::Integer : m_kind;
  QString text = QStringLiteral("#%1: %2").arg(record).arg(ToQString(DisplayText(value, kind, m_separator)));
  if (!m_unit.isEmpty()) text += QLatin1Char(' ') + m_unit;
  return text;
}

std::size_t ChannelChart::RecordAt(QPointF pos) const {
  if (m_values.empty()) return 0;
  const QPointF scenePos = mapToScene(pos.toPoint());
  const QPointF chartPos = m_chart->mapFromScene(scenePos);
  if (!m_chart->plotArea().contains(chartPos)) return 0;
  const double x = m_chart->mapToValue(chartPos, m_series).x();
  const double n = std::clamp(std::round(x), 1.0, static_cast<double>(m_values.size()));
  return static_cast<std::size_t>(n);
}

void ChannelChart::ShowHover(QPointF pos, QPoint globalPos) {
  const std::size_t record = RecordAt(pos);
  if (record == 0) {
    HideHover();
    return;
  }
  const QPointF point(static_cast<double>(record), m_values[record - 1]);
  if (m_marker->count() != 1 || m_marker->at(0) != point) m_marker->replace(QList<QPointF>{point});
  QToolTip::showText(globalPos, PointText(record), this);
  m_hoverShown = true;
}

void ChannelChart::HideHover() {
  if (m_marker->count() > 0) m_marker->clear();
  if (m_hoverShown) QToolTip::hideText();
  m_hoverShown = false;
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event) {
  QChartView::mouseMoveEvent(event);
  if (event->buttons() == Qt::NoButton) {
    ShowHover(event->position(), event->globalPosition().toPoint());
  } else {
    HideHover();
  }
}

void ChannelChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_pressPos = event->position();
  QChartView::mousePressEvent(event);
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event) {
  // Qt zooms out one step on a right-click; here it shows everything.
  if (event->button() == Qt::RightButton) {
    ResetZoom();
    event->accept();
    return;
  }
  // A click is not a rectangle: zooming into a few pixels helps nobody.
  if (event->button() == Qt::LeftButton &&
      (event->position() - m_pressPos).manhattanLength() < MinZoomDrag) {
    if (auto* band = findChild<QRubberBand*>()) band->hide();
    event->accept();
    return;
  }
  // The band is Qt's; the zoom is ours, so that its ranges and ticks are
  // set together like every other range of the chart.
  auto* band = findChild<QRubberBand*>();
  if (event->button() == Qt::LeftButton && band != nullptr && band->isVisible()) {
    band->hide();
    ZoomTo(band->geometry());
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void ChannelChart::ZoomTo(QRectF viewRect) {
  auto toValue = [this](QPointF viewPos) {
    return m_chart->mapToValue(m_chart->mapFromScene(mapToScene(viewPos.toPoint())), m_series);
  };
  const QPointF a = toValue(viewRect.topLeft());
  const QPointF b = toValue(viewRect.bottomRight());
  // Zooming on stops at two records across, and at two whole numbers for
  // channels that have only whole values: a view between ticks shows none.
  const bool whole = m_kind != DisplayKind::Fixed;
  const AxisRange x = AtLeast({std::min(a.x(), b.x()), std::max(a.x(), b.x())}, MinZoomRecords);
  const AxisRange y = AtLeast({std::min(a.y(), b.y()), std::max(a.y(), b.y())},
                              whole ? MinZoomWhole : MinZoomShare * std::max(1.0, std::abs(a.y())));
  if (!(x.min < x.max) || !(y.min < y.max)) return;
  ShowRange(x, y);
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ResetZoom();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

bool ChannelChart::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // Over a point: its record and value; elsewhere the chart's own tip.
    auto* help = static_cast<QHelpEvent*>(event);
    if (RecordAt(help->pos()) != 0) {
      ShowHover(help->pos(), help->globalPos());
    } else if (!toolTip().isEmpty()) {
      QToolTip::showText(help->globalPos(), toolTip(), this);
    }
    return true;
  }
  if (event->type() == QEvent::Leave) HideHover();
  return QChartView::viewportEvent(event);
}

void ChannelChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  Refill();
}

}  // namespace qelta::ui
