/*
 * Plots a TrendSeries with one hidden-until-needed y axis and line set per slot, all sharing a
 * single x axis. Show installs a series and picks the first view. From there Show, ResetZoom,
 * ZoomTo, ShowX and a range set directly on an axis all lead to ShowRange, which scales the axes,
 * has Refill fetch points for the visible x range and then emits rangeChanged. The series is held
 * by plain pointer and read again on each zoom, resize and hover, so it must outlive its time on
 * the chart.
 */
#include "ui/trends/trend_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "model/channel_catalogue.h"
#include "ui/chart/axis_scale.h"

namespace qelta::ui {
namespace {

constexpr int TargetTicksX = 10;
constexpr int TargetTicksY = 6;
// Used until the layout has given the plot area a width.
constexpr int FallbackColumns = 800;
constexpr double HoverRadius = 12;
// ShowRange ignores an x range no wider than this, which leaves the view as it was.
constexpr double MinSpan = 1e-9;
const std::array<QColor, MaxTrendChannels> SlotColours = {QColor(32, 90, 180), QColor(200, 60, 30), QColor(30, 140, 60),
                                                          QColor(140, 60, 160)};

}  // namespace

// All slots are built once and hidden; Show only reveals the ones a series uses. The chart owns
// the axes added to it, so the axis pointers here are never deleted by hand.
TrendChart::TrendChart(QWidget* parent)
    : ZoomView(new QChart, parent), m_axisX(new QValueAxis), m_timeAxis(new QCategoryAxis) {
  chart()->addAxis(m_axisX, Qt::AlignBottom);
  // Only laid over the value axis: the series are plotted against that.
  m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  m_timeAxis->setVisible(false);
  chart()->addAxis(m_timeAxis, Qt::AlignBottom);
  for (int slot = 0; slot < MaxTrendChannels; ++slot) {
    auto* axis = new QValueAxis;
    const QColor colour = SlotColours[static_cast<std::size_t>(slot)];
    axis->setLinePenColor(colour);
    axis->setLabelsColor(colour);
    axis->setTitleBrush(colour);
    // The axis has to belong to the chart before a series can be attached to it, so the lines are
    // made after this.
    chart()->addAxis(axis, slot % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
    auto lines = std::make_unique<SegmentLines>(chart(), m_axisX, axis);
    QPen pen(colour);
    pen.setWidth(2);
    lines->SetPen(pen);
    axis->setVisible(false);
    lines->SetVisible(false);
    m_axisY[static_cast<std::size_t>(slot)] = axis;
    m_lines[static_cast<std::size_t>(slot)] = std::move(lines);
    connect(axis, &QValueAxis::rangeChanged, this, &TrendChart::OnAxisChanged);
  }
  connect(m_axisX, &QValueAxis::rangeChanged, this, &TrendChart::OnAxisChanged);
}

void TrendChart::Show(const TrendSeries* series, KeptView keptView) {
  const AxisRange kept = VisibleX();
  // Only a view the user zoomed stays; the whole view grows with the data.
  const bool zoomed = m_series != nullptr && (kept.min != m_fullX.min || kept.max != m_fullX.max);
  // Read before m_fullY is rebuilt below: its size is still the slot count of the old series,
  // which is compared with the new count at the end.
  std::vector<AxisRange> keptY;
  for (std::size_t slot = 0; slot < m_fullY.size(); ++slot) {
    keptY.push_back({m_axisY[slot]->min(), m_axisY[slot]->max()});
  }
  m_series = series;
  m_fullX = series->FullX();
  m_fullY.clear();
  for (int slot = 0; slot < MaxTrendChannels; ++slot) {
    const bool used = slot < series->Slots();
    m_axisY[static_cast<std::size_t>(slot)]->setVisible(used);
    m_lines[static_cast<std::size_t>(slot)]->SetVisible(used);
    if (!used) {
      // Refill stops at the series' slot count, so it would never replace the old points of this
      // slot.
      m_lines[static_cast<std::size_t>(slot)]->Clear();
      continue;
    }
    m_fullY.push_back(series->FullY(slot));
    const int channel = series->ChannelOf(slot);
    const std::string_view name = Channel(channel).label.Name;
    const std::string_view unit = Channel(channel).label.Unit;
    m_axisY[static_cast<std::size_t>(slot)]->setTitleText(
        QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size())).trimmed());
    m_lines[static_cast<std::size_t>(slot)]->SetName(QStringLiteral("%1 %2").arg(channel).arg(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed()));
  }
  m_axisX->setTitleText(series->AxisTitle());
  // With a full range of 0 to 100 zoomed to 10 to 20, Time keeps 10 to 20 and refits the values.
  // TimeAndValues keeps both, but refits like Time when the slot count changed, since the old
  // value ranges no longer pair up with slots.
  const bool keep = keptView != KeptView::Nothing && zoomed;
  if (keep && keptView == KeptView::TimeAndValues && keptY.size() == m_fullY.size()) {
    ShowRange(kept, keptY);
  } else {
    ShowRange(keep ? kept : m_fullX, keep ? FitIn(kept) : m_fullY);
  }
}

// Each channel's values within x, so that one chosen while zoomed fills
// the height; its whole range where it has none there.
std::vector<AxisRange> TrendChart::FitIn(AxisRange x) const {
  std::vector<AxisRange> ys = m_fullY;
  for (int slot = 0; slot < m_series->Slots(); ++slot) {
    const series::RangeSummary in = m_series->Summary(slot, x);
    const double ends[] = {in.minY, in.maxY};
    if (in.count > 0) ys[static_cast<std::size_t>(slot)] = FitWithMargin(ends);
  }
  return ys;
}

void TrendChart::ResetZoom() {
  if (m_series) ShowRange(m_fullX, m_fullY);
}

AxisRange TrendChart::VisibleX() const { return {m_axisX->min(), m_axisX->max()}; }

// ys may hold fewer entries than there are slots; axes without an entry keep their range. The
// negated test also turns away NaN.
void TrendChart::ShowRange(AxisRange x, const std::vector<AxisRange>& ys) {
  if (!m_series) return;
  if (!(x.max - x.min > MinSpan)) return;
  // Setting a range fires rangeChanged at once, and without the flag OnAxisChanged would call back
  // into here with the axes half updated.
  m_scaling = true;  // the ranges set here are not the user's
  SetAxisScale(m_axisX, x, TargetTicksX, TickForm::Fraction);
  for (std::size_t slot = 0; slot < ys.size(); ++slot) {
    SetAxisScale(m_axisY[slot], ys[slot], TargetTicksY, TickForm::Fraction);
  }
  ShowXAxis(m_timeAxis, m_axisX, m_series->Scale(), x, Columns());
  // Nothing placed (nothing read yet, or an archive that cannot be read):
  // no ticks to read and no year to name.
  // Only the axis on view: labels turned on for a hidden axis are drawn.
  const bool empty = m_series->Placed() == 0;
  const bool onTime = m_series->Scale().kind != TimeKind::None;
  if (onTime) {
    m_timeAxis->setLabelsVisible(!empty);
  } else {
    m_axisX->setLabelsVisible(!empty);
  }
  if (empty && m_series->Scale().kind == TimeKind::Reception) {
    m_timeAxis->setTitleText(QStringLiteral("Reception time (UTC)"));
  }
  // Lowered before rangeChanged goes out, so an axis that a listener moves counts as a new view.
  m_scaling = false;
  Refill();
  emit rangeChanged();
}

// The signal tells of one axis only, so the ranges of all used axes are read back and applied
// together.
void TrendChart::OnAxisChanged() {
  // A rubber band sets the ranges itself; ticks and points follow here.
  if (m_scaling || !m_series) return;
  std::vector<AxisRange> ys;
  for (int slot = 0; slot < m_series->Slots(); ++slot) ys.push_back({AxisY(slot)->min(), AxisY(slot)->max()});
  ShowRange(VisibleX(), ys);
}

int TrendChart::Columns() const {
  const int width = static_cast<int>(chart()->plotArea().width());
  return width > 0 ? width : FallbackColumns;
}

// Needs a series; callers check. Each slot decides for itself: bands when the series offers them
// at this width, lines otherwise.
void TrendChart::Refill() {
  for (int slot = 0; slot < m_series->Slots(); ++slot) {
    SegmentLines& lines = *m_lines[static_cast<std::size_t>(slot)];
    if (std::optional<TrendBands> bands = m_series->Bands(slot, VisibleX(), Columns())) {
      lines.ShowBands(std::move(bands->bands), bands->starts);
    } else {
      lines.Show(m_series->Lines(slot, VisibleX(), Columns()));
    }
  }
}

// The empty list leaves the value axes untouched.
void TrendChart::ShowX(AxisRange x) { ShowRange(x, {}); }

QAbstractSeries* TrendChart::MappingSeries() const { return Line(0); }

// Pixels grow downwards and values upwards, so the upper edge gives the larger value. A rectangle
// from a quarter to half way down the plot turns an axis of 0 to 100 into 50 to 75, and one of 0
// to 10 into 5 to 7.5. If any slot gets no height, the whole zoom is dropped.
void TrendChart::ZoomTo(QRectF viewRect) {
  if (!m_series) return;
  auto toValue = [this](QPointF viewPos, int slot) {
    return chart()->mapToValue(chart()->mapFromScene(mapToScene(viewPos.toPoint())), Line(slot));
  };
  const double x0 = toValue(viewRect.topLeft(), 0).x(), x1 = toValue(viewRect.bottomRight(), 0).x();
  std::vector<AxisRange> ys;
  for (int slot = 0; slot < m_series->Slots(); ++slot) {
    const double top = toValue(viewRect.topLeft(), slot).y(), bottom = toValue(viewRect.bottomRight(), slot).y();
    if (!(top > bottom)) return;
    ys.push_back({bottom, top});
  }
  ShowRange({std::min(x0, x1), std::max(x0, x1)}, ys);
}

std::optional<TrendHover> TrendChart::HoverAt(QPointF pos) const {
  if (!m_series) return std::nullopt;
  const QPointF chartPos = chart()->mapFromScene(mapToScene(pos.toPoint()));
  std::optional<TrendHover> best;
  // Shrinks with each find: after a point 7 pixels away in slot 0, slot 1 is searched only within
  // 7. Distances are in pixels, so slots with different value scales compare fairly.
  double bestDistance = HoverRadius;
  for (int slot = 0; slot < m_series->Slots(); ++slot) {
    const SegmentLines& lines = Lines(slot);
    const std::size_t nearest = lines.NearestDrawn(chartPos, bestDistance);
    // An index equal to the size means no point was near enough.
    if (nearest == lines.Drawn().size()) continue;
    const series::Point& point = lines.Drawn()[nearest];
    const QPointF at = chart()->mapToPosition(QPointF(point.x, point.y), lines.First());
    bestDistance = std::hypot(at.x() - chartPos.x(), at.y() - chartPos.y());
    best = TrendHover{slot, point.index, std::nullopt};
    // When bands are drawn, a drawn point and its band share the same index.
    if (!lines.Bands().empty()) best->band = lines.Bands()[nearest];
  }
  return best;
}

void TrendChart::keyPressEvent(QKeyEvent* event) {
  // Escape leaves a zoom as Home does.
  if (event->key() == Qt::Key_Escape) {
    ResetZoom();
    // Accepted so that the key does not travel on to the parent widget.
    event->accept();
    return;
  }
  ZoomView::keyPressEvent(event);
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
  // Also emitted with no value when nothing is near, so a listener can clear what it showed.
  if (!Panning()) emit hovered(HoverAt(event->position()));
  ZoomView::mouseMoveEvent(event);
}

void TrendChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  // The visible range is unchanged, only the number of pixel columns, so the points are thinned
  // again without rangeChanged. The base call comes first because it resizes the chart.
  if (m_series) Refill();
}

}  // namespace qelta::ui
