/*
 * Plots one channel's values against record numbers or a caller's own x positions, and turns mouse
 * positions back into records for hovering and clicking. ShowSeries takes the values, works out
 * plot order, full ranges and gaps, then draws through ShowRange, which sets both axes, refills
 * the thinned line and places the cursor. m_order tells the two kinds of x apart: empty means
 * record numbers, otherwise it lists value indices sorted by x, and a slot is a position in that
 * order. Flags raised while axes are set or lines refilled keep the resulting range signals from
 * starting another round.
 */
#include "ui/chart/channel_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QHelpEvent>
#include <QLineSeries>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QRubberBand>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "format/value_forms.h"
#include "series/gaps.h"
#include "series/thinning.h"
#include "ui/chart/axis_scale.h"
#include "ui/chart/chart_picture.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

// Markers on every point only while they stay apart.
constexpr std::size_t MaxPointsWithMarkers = 60;
// Ticks aimed for, not promised: SetAxisScale divides the range by this number to choose a step,
// and holds the step at 1 or more on whole-number axes.
constexpr int TargetTicksX = 10;
constexpr int TargetTicksY = 6;
constexpr int FallbackColumns = 800;
constexpr double EndRoom = 0.5;
constexpr double MinZoomRecords = 2;
constexpr double MinZoomWhole = 2;
// Share of the full x range, or of the y value's size, below which a zoom goes no narrower where x
// is placed or y has fractions.
constexpr double MinZoomShare = 1e-6;
// The hover picks a point this near the mouse, in pixels, or none.
constexpr double HoverRadius = 12;
const QColor CursorColour(200, 30, 30);

QLocale ChartLocale(char decimalSeparator) {
  QLocale locale = QLocale::system();
  if (locale.decimalPoint() != QString(QChar(decimalSeparator))) locale = QLocale::c();
  // Leaves out group separators, so that a label reads 12345 and not 12,345.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

TickForm YTickForm(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::Fixed:
      return TickForm::Fraction;
    case DisplayKind::Hex:
      return TickForm::Hex;
    // Kinds other than Fixed and Hex tick on whole numbers, bit fields among them, since they are
    // plotted as their byte.
    default:
      return TickForm::Whole;
  }
}

// The range widened about its middle to at least span.
AxisRange AtLeast(AxisRange range, double span) {
  // With a span of 2, the range 3.2 to 3.6 has its middle at 3.4 and becomes 2.4 to 4.4. A NaN end
  // fails this test and passes on into the result, which the callers then refuse.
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
    : ZoomView(new QChart, parent),
      m_chart(chart()),
      m_marker(new QScatterSeries),
      m_cursor(new QLineSeries),
      m_axisX(new QValueAxis),
      m_axisY(new QValueAxis),
      m_timeAxis(new QCategoryAxis) {
  m_chart->legend()->hide();
  m_chart->setBackgroundRoundness(0);
  m_chart->setMargins(QMargins(2, 2, 8, 2));
  m_chart->setLocalizeNumbers(true);
  m_chart->addSeries(m_cursor);
  m_chart->addSeries(m_marker);
  QPen cursorPen(CursorColour);
  cursorPen.setWidthF(1.5);
  cursorPen.setStyle(Qt::DashLine);
  m_cursor->setPen(cursorPen);
  m_marker->setMarkerSize(10);
  m_marker->setColor(QColor(230, 80, 40));
  m_marker->setBorderColor(Qt::white);
  m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  m_timeAxis->setVisible(false);
  // The cast gives the list a single element type; a QCategoryAxis is itself a QValueAxis.
  for (QValueAxis* axis : {m_axisX, m_axisY, static_cast<QValueAxis*>(m_timeAxis)}) {
    QFont small = axis->labelsFont();
    small.setPointSizeF(7.5);
    axis->setLabelsFont(small);
    axis->setMinorTickCount(0);
    QFont title = small;
    title.setBold(false);
    axis->setTitleFont(title);
  }
  m_axisX->setTitleText(QStringLiteral("Record"));
  m_chart->addAxis(m_axisX, Qt::AlignBottom);
  // Only laid over the value axis: the series are plotted against that.
  m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
  m_chart->addAxis(m_axisY, Qt::AlignLeft);
  // Needs the axes already on the chart. ShowSeries, called at the end of this constructor, draws
  // through m_lines, so it must exist by then.
  m_lines = std::make_unique<SegmentLines>(m_chart, m_axisX, m_axisY);
  for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(m_cursor), static_cast<QAbstractSeries*>(m_marker)}) {
    // Qt attaches a series to an axis only once both belong to the chart, hence the addSeries and
    // addAxis calls above.
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
  }
  connect(m_axisX, &QValueAxis::rangeChanged, this, &ChannelChart::OnRangeChanged);
  connect(m_axisY, &QValueAxis::rangeChanged, this, &ChannelChart::OnRangeChanged);
  m_savePngDialog = AskForPicturePath;
  BuildContextMenu();
  // Starts from a consistent empty chart: full ranges, axis scales and locale are set before a
  // caller supplies a series.
  ShowSeries({}, QString(), DisplayKind::Fixed, '.');
}

ChannelChart::~ChannelChart() = default;

void ChannelChart::BuildContextMenu() {
  m_menu = new QMenu(this);
  m_menu->setObjectName(QStringLiteral("ChartMenu"));
  QAction* reset = m_menu->addAction(QStringLiteral("Reset zoom"));
  reset->setObjectName(QStringLiteral("ChartResetZoom"));
  connect(reset, &QAction::triggered, this, &ChannelChart::ResetZoom);
  QAction* save = m_menu->addAction(QStringLiteral("Save chart as PNG..."));
  save->setObjectName(QStringLiteral("ChartSavePng"));
  connect(save, &QAction::triggered, this, [this] { OnSavePicture(PictureFormat::Png); });
  QAction* saveSvg = m_menu->addAction(QStringLiteral("Save chart as SVG..."));
  saveSvg->setObjectName(QStringLiteral("ChartSaveSvg"));
  connect(saveSvg, &QAction::triggered, this, [this] { OnSavePicture(PictureFormat::Svg); });
}

void ChannelChart::OnSavePicture(PictureFormat format) {
  // An empty path means that no file was chosen; nothing is written then and no message is sent.
  const QString path = m_savePngDialog(this, SuggestedPicturePath(m_source, {m_caption}, format));
  if (!path.isEmpty()) emit saved(SavePicture(WithSuffix(path, format)));
}

QString ChannelChart::SavePicture(const QString& path) {
  // Takes the hover marker off first, so that it does not end up in the picture.
  HideHover();
  return SaveChartPicture(this, PictureTitle(), path);
}

void ChannelChart::SetSubject(const QString& caption, const QString& source) {
  // Collapses the runs of blanks that ChartCaption keeps: "Temp  [ C ]" becomes "Temp [ C ]" in
  // the title and the suggested file name.
  m_caption = caption.simplified();
  m_source = source;
}

QString ChannelChart::PictureTitle() const {
  QStringList parts;
  if (!m_caption.isEmpty()) parts << m_caption;
  // A placement can be held without being in use, so its scale counts only while m_order is
  // filled; otherwise the range is told in records.
  const TimeScale scale = m_order.empty() ? TimeScale{} : m_placement.scale;
  parts << RangeText(scale, {m_axisX->min(), m_axisX->max()}, QStringLiteral("records"));
  if (!m_source.isEmpty()) parts << m_source;
  return parts.join(QStringLiteral(" | "));
}

void ChannelChart::ShowSeries(std::vector<double> values, const QString& unit, DisplayKind kind,
                              char decimalSeparator) {
  // The marker and tip belong to a point of the old values, so they go before those are replaced.
  HideHover();
  m_values = std::move(values);
  m_unit = unit;
  m_kind = kind;
  m_separator = decimalSeparator;
  m_chart->setLocale(ChartLocale(decimalSeparator));
  // Hex labels are written with the plain %X format, so number localising is off for them. It is
  // set on each call because the next series may be of another kind.
  m_chart->setLocalizeNumbers(kind != DisplayKind::Hex);
  m_axisY->setTitleText(unit);
  m_axisY->setTitleVisible(!unit.isEmpty());
  // The cursor's record may be gone with the series it was on.
  if (m_cursorRecord > m_values.size()) m_cursorRecord = 0;
  m_order.clear();
  // A placement counts only with exactly one x per value: 4 positions for 5 values leave m_order
  // empty, and the chart falls back to record numbers.
  if (m_placement.xs.size() == m_values.size() && !m_values.empty()) {
    m_order.reserve(m_values.size());
    for (std::uint32_t i = 0; i < m_values.size(); ++i) {
      // NaN marks a record that is not charted. It must also stay out of the sort, whose
      // comparison gives no valid order with NaN in it.
      if (!std::isnan(m_placement.xs[i])) m_order.push_back(i);
    }
    // Positions {30, NaN, 10, 20} give m_order {2, 3, 0}, so slot 0 is record 3. The stable sort
    // leaves records with equal x in record order.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return m_placement.xs[a] < m_placement.xs[b]; });
  }
  m_axisX->setTitleText(m_order.empty() || m_placement.title.isEmpty() ? QStringLiteral("Record") : m_placement.title);
  // The order matters: the full range and the gaps are read from m_order, and ResetZoom draws with
  // all of them.
  FitFullRange();
  FindGaps();
  m_lines->SetPointsVisible(PlotCount() <= MaxPointsWithMarkers);
  ResetZoom();
}

// m_order still describes the previous placement until ShowSeries rebuilds it, so ShowSeries
// should follow before the chart is drawn or asked for a record.
void ChannelChart::SetPlacement(XPlacement placement) { m_placement = std::move(placement); }

std::size_t ChannelChart::PlotCount() const { return m_order.empty() ? m_values.size() : m_order.size(); }

std::size_t ChannelChart::RecordAtSlot(std::size_t slot) const {
  // Slots and value indices count from 0, records from 1.
  return m_order.empty() ? slot + 1 : std::size_t{m_order[slot]} + 1;
}

double ChannelChart::XOf(std::size_t record) const {
  // NaN stands for "no place on the axis", both for a record number out of range and for a record
  // its placement leaves out.
  if (record == 0 || record > m_values.size()) return NAN;
  if (m_order.empty()) return static_cast<double>(record);
  return record <= m_placement.xs.size() ? m_placement.xs[record - 1] : NAN;
}

std::pair<std::size_t, std::size_t> ChannelChart::SlotsBetween(double low, double high) const {
  const std::size_t count = PlotCount();
  if (m_order.empty()) {
    // Numbers need no search. With 5 records, low 1.2 and high 3.7, first is 2 and past is 4,
    // giving slots [1, 3), which are records 2 and 3. The clamps keep infinite or far-off bounds
    // within the records.
    const double first = std::clamp(std::ceil(low), 1.0, static_cast<double>(count) + 1);
    const double past = std::clamp(std::floor(high) + 1, first, static_cast<double>(count) + 1);
    return {static_cast<std::size_t>(first) - 1, static_cast<std::size_t>(past) - 1};
  }
  const auto xLess = [this](std::uint32_t i, double x) { return m_placement.xs[i] < x; };
  const auto xGreater = [this](double x, std::uint32_t i) { return x < m_placement.xs[i]; };
  // The first x not below low and the first x above high, so points lying exactly on either bound
  // are included. Both searches rely on m_order being sorted by x.
  const auto begin = std::lower_bound(m_order.begin(), m_order.end(), low, xLess);
  const auto end = std::upper_bound(begin, m_order.end(), high, xGreater);
  return {static_cast<std::size_t>(begin - m_order.begin()), static_cast<std::size_t>(end - m_order.begin())};
}

void ChannelChart::SetCursor(std::size_t record) {
  // A record past the end hides the cursor, just as 0 does.
  m_cursorRecord = record <= m_values.size() ? record : 0;
  if (m_cursorRecord != 0 && IsZoomed()) {
    const double x = XOf(m_cursorRecord);
    const double min = m_axisX->min(), max = m_axisX->max();
    if (!std::isnan(x) && (x < min || x > max)) {
      // The view keeps its width and centres on the record, inside the
      // full range where it can.
      const double width = max - min;
      double low = x - width / 2;
      // With a full range of 0.5 to 100.5 and a view 10 wide, record 50 gives 45 to 55, while
      // record 99 would start at 94 and is held back to 90.5 to 100.5.
      low = std::max(m_fullX.min, std::min(low, m_fullX.max - width));
      ShowRange({low, low + width}, {m_axisY->min(), m_axisY->max()});
      return;  // ShowRange placed the cursor
    }
  }
  PlaceCursor();
}

void ChannelChart::PlaceCursor() {
  const double x = m_cursorRecord != 0 ? XOf(m_cursorRecord) : NAN;
  if (std::isnan(x)) {
    if (m_cursor->count() > 0) m_cursor->clear();
    return;
  }
  // The line spans the y range as it is now, so it has to be placed again whenever that range
  // changes; ShowRange does so.
  m_cursor->replace(QList<QPointF>{{x, m_axisY->min()}, {x, m_axisY->max()}});
}

void ChannelChart::ResetZoom() { ShowRange(m_fullX, m_fullY); }

void ChannelChart::ShowRange(AxisRange x, AxisRange y) {
  m_scaling = true;  // the ranges set here are not the user's
  // Record numbers tick on whole numbers, while placed positions may tick on fractions.
  SetAxisScale(m_axisX, x, TargetTicksX, m_order.empty() ? TickForm::Whole : TickForm::Fraction);
  SetAxisScale(m_axisY, y, TargetTicksY, YTickForm(m_kind));
  ShowXAxis(m_timeAxis, m_axisX, m_order.empty() ? TimeScale{} : m_placement.scale, x, Columns());
  m_scaling = false;
  // Comes after the axes are set, because thinning reads the range in view from them.
  Refill();
  PlaceCursor();
}

void ChannelChart::OnRangeChanged() {
  // A rubber band sets the ranges itself; the ticks follow here.
  if (m_scaling || m_refilling) return;
  ShowRange({m_axisX->min(), m_axisX->max()}, {m_axisY->min(), m_axisY->max()});
}

bool ChannelChart::IsZoomed() const {
  // The comparison is exact: a difference at any of the four ends counts as zoomed.
  return m_axisX->min() != m_fullX.min || m_axisX->max() != m_fullX.max || m_axisY->min() != m_fullY.min ||
         m_axisY->max() != m_fullY.max;
}

std::optional<std::pair<AxisRange, AxisRange>> ChannelChart::ZoomedRanges() const {
  if (!IsZoomed()) return std::nullopt;
  return std::pair<AxisRange, AxisRange>{{m_axisX->min(), m_axisX->max()}, {m_axisY->min(), m_axisY->max()}};
}

void ChannelChart::AppendValue(double value) {
  // Asked before FitFullRange moves the full range; afterwards an unzoomed view would look zoomed
  // and the new point would stay out of sight.
  const bool zoomed = IsZoomed();
  m_values.push_back(value);
  // Keeps one x per value. In a placed chart the new record has no position yet, so it stays out
  // of the plot order until a ShowSeries with a new placement.
  if (m_placement.xs.size() < m_values.size()) m_placement.xs.push_back(NAN);
  // Extends the record numbers by one, which saves rebuilding them in FindGaps; an unplaced series
  // has no breaks to update.
  if (m_order.empty()) m_recordXs.push_back(static_cast<double>(m_values.size()));
  FitFullRange();
  m_lines->SetPointsVisible(PlotCount() <= MaxPointsWithMarkers);
  // A user studying a zoomed stretch keeps it; otherwise the new point shows.
  if (zoomed) {
    Refill();
  } else {
    ResetZoom();
  }
}

void ChannelChart::FitFullRange() {
  m_fullY = FitWithMargin(m_values);
  if (!m_order.empty()) {
    const double low = m_placement.xs[m_order.front()], high = m_placement.xs[m_order.back()];
    // Positions from 0 to 200 get a room of 2 and show -2 to 202. If they all share one x, a room
    // of 1 keeps the range from being empty.
    const double room = high > low ? (high - low) * 0.01 : 1;
    m_fullX = {low - room, high + room};
    return;
  }
  const double count = static_cast<double>(m_values.size());
  // Half a record of room at both ends keeps the end points' markers whole.
  m_fullX = count >= 2 ? AxisRange{1 - EndRoom, count + EndRoom} : AxisRange{0, 2};
}

series::SeriesView ChannelChart::View() const {
  // The x list handed out must match m_values in length, which FindGaps and AppendValue see to.
  if (m_order.empty()) return {m_recordXs, m_values, {}};
  return {m_placement.xs, m_values, m_order};
}

void ChannelChart::FindGaps() {
  if (m_order.empty()) {
    // Beacons counted by number are neighbours, whatever time lies between.
    m_recordXs.resize(m_values.size());
    for (std::size_t i = 0; i < m_recordXs.size(); ++i) m_recordXs[i] = static_cast<double>(i + 1);
    m_breaks.clear();
    return;
  }
  m_recordXs.clear();
  m_breaks = series::FindBreaks(View(), series::AxisKind::Time);
}

int ChannelChart::Columns() const {
  const int plotWidth = static_cast<int>(m_chart->plotArea().width());
  // Before the chart is laid out its plot area may have next to no width; thinning to so few
  // columns would lose the line's shape.
  return plotWidth > 10 ? plotWidth : FallbackColumns;
}

void ChannelChart::Refill() {
  // Changing the lines may make the axes report new ranges; OnRangeChanged ignores them while this
  // is set.
  m_refilling = true;
  m_lines->Show(series::ThinToColumns(View(), m_axisX->min(), m_axisX->max(), Columns(), m_breaks));
  m_refilling = false;
}

QString ChannelChart::PointText(std::size_t record) const {
  if (record < 1 || record > m_values.size()) return {};
  const double value = m_values[record - 1];
  // The chart plots a bit field as its byte, so its text is the number too.
  const DisplayKind kind = m_kind == DisplayKind::Bits ? DisplayKind::Integer : m_kind;
  QString text = QStringLiteral("#%1: %2").arg(record).arg(ToQString(DisplayText(value, kind, m_separator)));
  if (!m_unit.isEmpty()) text += QLatin1Char(' ') + m_unit;
  // The reception time is optional twice over: no source may be set, or its text for this record
  // may be empty.
  const QString received = m_receptionTimes ? ReceivedText(m_receptionTimes(record)) : QString();
  if (!received.isEmpty()) text += QStringLiteral(", ") + received;
  return text;
}

std::size_t ChannelChart::RecordAt(QPointF pos) const {
  if (m_values.empty()) return 0;
  const QPointF scenePos = mapToScene(pos.toPoint());
  const QPointF chartPos = m_chart->mapFromScene(scenePos);
  if (!m_chart->plotArea().contains(chartPos)) return 0;
  const double x = m_chart->mapToValue(chartPos, Series()).x();
  if (m_order.empty()) {
    // Left of the first record, x = 0.2 rounds to 0 and is raised to record 1.
    const double n = std::clamp(std::round(x), 1.0, static_cast<double>(m_values.size()));
    return static_cast<std::size_t>(n);
  }
  // Counts the slots with x at or left of the mouse, so after - 1 is the neighbour on the left and
  // after the one on the right.
  const std::size_t after = SlotsBetween(-INFINITY, x).second;
  std::size_t slot = std::min(after, m_order.size() - 1);
  // With points at 10 and 20, a click at 15 takes the left one, since ties go left, and one at 16
  // the right one. The test for the last slot comes first, as there is then no right neighbour to
  // read.
  if (after > 0 && (after == m_order.size() || x - XOf(RecordAtSlot(after - 1)) <= XOf(RecordAtSlot(after)) - x)) {
    slot = after - 1;
  }
  return RecordAtSlot(slot);
}

std::size_t ChannelChart::HoverRecordAt(QPointF pos) const {
  if (m_values.empty()) return 0;
  const QPointF chartPos = m_chart->mapFromScene(mapToScene(pos.toPoint()));
  const QRectF plot = m_chart->plotArea();
  if (!plot.contains(chartPos) || plot.width() <= 0) return 0;
  const double perPixelX = (m_axisX->max() - m_axisX->min()) / plot.width();
  const double x = m_chart->mapToValue(chartPos, Series()).x();
  // Narrows the search to points within reach sideways. A range of 100 over 500 pixels is 0.2 per
  // pixel, so the 12 pixel radius reaches 2.4 to each side.
  const auto [first, past] = SlotsBetween(x - HoverRadius * perPixelX, x + HoverRadius * perPixelX);
  // Pixels from values by the axes' ranges: a long log has tens of thousands
  // of points within reach of the mouse, too many to ask Qt for each.
  const double perPixelY = (m_axisY->max() - m_axisY->min()) / plot.height();
  const double mouseX = chartPos.x(), mouseY = chartPos.y();
  std::size_t best = 0;
  double bestDistance = HoverRadius * HoverRadius;
  for (std::size_t slot = first; slot < past; ++slot) {
    const std::size_t record = RecordAtSlot(slot);
    const double dx = plot.left() + (XOf(record) - m_axisX->min()) / perPixelX - mouseX;
    // Screen y grows downwards, so values are measured up from the plot's bottom edge.
    const double dy = plot.bottom() - (m_values[record - 1] - m_axisY->min()) / perPixelY - mouseY;
    const double distance = dx * dx + dy * dy;
    // Distances are compared squared, starting from 12 * 12 = 144, so points further off never
    // win. A NaN value fails the test and is passed over; of equally near points the later slot
    // wins.
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = record;
    }
  }
  return best;
}

void ChannelChart::ShowHover(QPointF pos, QPoint globalPos) {
  const std::size_t record = HoverRecordAt(pos);
  if (record == 0) {
    HideHover();
    return;
  }
  const QPointF point(XOf(record), m_values[record - 1]);
  // The marker is replaced only when the point changes, not on each mouse move over the same one.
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
  ZoomView::mouseMoveEvent(event);
  // With a button down the mouse is dragging, and the hover would get in the way of the gesture.
  if (event->buttons() == Qt::NoButton) {
    ShowHover(event->position(), event->globalPosition().toPoint());
  } else {
    HideHover();
  }
}

void ChannelChart::MenuAt(QPoint globalPos) {
  HideHover();
  m_menu->popup(globalPos);
}

void ChannelChart::Clicked(QPointF pos) {
  if (const std::size_t record = RecordAt(pos); record != 0) emit recordClicked(record);
}

QAbstractSeries* ChannelChart::MappingSeries() const { return Series(); }

AxisRange ChannelChart::VisibleX() const { return {m_axisX->min(), m_axisX->max()}; }

void ChannelChart::ShowX(AxisRange x) {
  x = AtLeast(x, MinZoomWidth());
  // Written as a negated "less than" so that NaN ends are refused too.
  if (!(x.min < x.max)) return;
  ShowRange(x, {m_axisY->min(), m_axisY->max()});
}

double ChannelChart::MinZoomWidth() const {
  // For placed records the limit follows the data: a full range of 1,000,000 stops at 1.
  return m_order.empty() ? MinZoomRecords : MinZoomShare * (m_fullX.max - m_fullX.min);
}

void ChannelChart::ZoomTo(QRectF viewRect) {
  auto toValue = [this](QPointF viewPos) {
    return m_chart->mapToValue(m_chart->mapFromScene(mapToScene(viewPos.toPoint())), Series());
  };
  const QPointF a = toValue(viewRect.topLeft());
  const QPointF b = toValue(viewRect.bottomRight());
  // Zooming on stops at two records across, and at two whole numbers for
  // channels that have only whole values: a view between ticks shows none.
  const bool whole = m_kind != DisplayKind::Fixed;
  // The corners are put in order by value, since the y axis runs upwards and view coordinates
  // downwards.
  const AxisRange x = AtLeast({std::min(a.x(), b.x()), std::max(a.x(), b.x())}, MinZoomWidth());
  const AxisRange y = AtLeast({std::min(a.y(), b.y()), std::max(a.y(), b.y())},
                              whole ? MinZoomWhole : MinZoomShare * std::max(1.0, std::abs(a.y())));
  if (!(x.min < x.max) || !(y.min < y.max)) return;
  ShowRange(x, y);
}

bool ChannelChart::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // Over a point: its record and value; elsewhere the chart's own tip.
    auto* help = static_cast<QHelpEvent*>(event);
    if (HoverRecordAt(help->pos()) != 0) {
      ShowHover(help->pos(), help->globalPos());
    } else if (!toolTip().isEmpty()) {
      QToolTip::showText(help->globalPos(), toolTip(), this);
    }
    // Reports the event as handled even when no tip is shown, so the base class does not show a
    // tip of its own.
    return true;
  }
  // No mouse move arrives once the mouse has left, so the hover is taken down here.
  if (event->type() == QEvent::Leave) HideHover();
  return QChartView::viewportEvent(event);
}

void ChannelChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  // The base class lays out the chart first; the new plot width then sets how many columns the
  // line is thinned to.
  Refill();
}

}  // namespace qelta::ui
