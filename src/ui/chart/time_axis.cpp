/*
 * Lays round time ticks over a chart's x axis. ShowXAxis shows either the value axis or the
 * category axis; for time it works out the ticks, places them and then builds the title from the
 * step the ticks came with. The scale turns the visible range into ms for the tick routines and
 * their answers back into x units, so the ticks line up with the plotted series.
 */
#include "ui/chart/time_axis.h"

#include <QCategoryAxis>
#include <QSet>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "series/sat_time_ticks.h"
#include "series/time_ticks.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

constexpr double MsPerSecond = 1000;
// Outside the UTC routines' years the axis keeps to them.
constexpr double LastMs = static_cast<double>(253'402'300'799'999);

// Clamped before the cast, since converting a double too large for the integer type is undefined.
std::int64_t ClampedMs(double ms) { return static_cast<std::int64_t>(std::clamp(ms, 0.0, LastMs)); }

}  // namespace

series::AxisTicks TimeTicks(const TimeScale& scale, AxisRange range, int pixels) {
  series::AxisTicks ticks;
  const int most = series::TimeTicksForWidth(pixels);
  const double from = scale.ToMs(range.min), to = scale.ToMs(range.max);
  if (!std::isfinite(from) || !std::isfinite(to)) return ticks;
  if (scale.kind == TimeKind::Reception) {
    ticks = series::UtcTicks(ClampedMs(from), ClampedMs(to), most);
  } else if (scale.kind == TimeKind::Satellite) {
    ticks = series::SatelliteTicks(from / MsPerSecond, to / MsPerSecond, most);
    // The satellite ticks come back in seconds and are brought to ms here, as the step below back
    // to x units expects ms from both clocks.
    for (series::AxisTick& tick : ticks.ticks) tick.value *= MsPerSecond;
  }
  for (series::AxisTick& tick : ticks.ticks) tick.value = scale.FromMs(tick.value);
  return ticks;
}

QString TimeTitle(const TimeScale& scale, AxisRange range, const series::TimeStep& step) {
  if (scale.kind == TimeKind::Satellite) return ToQString(series::SatelliteAxisTitle());
  return ToQString(series::UtcAxisTitle(ClampedMs(scale.ToMs(range.min)), ClampedMs(scale.ToMs(range.max)), step));
}

void ShowTimeTicks(QCategoryAxis* axis, AxisRange range, const series::AxisTicks& ticks) {
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
  const double first = ticks.ticks.empty() ? range.min : ticks.ticks.front().value;
  // Starts a full range width below the view so that a first tick on its left edge still ends a
  // category with some width: for 100 to 200 with a first tick at 120, the start is 0.
  axis->setStartValue(std::min(range.min, first) - std::abs(range.max - range.min));
  QSet<QString> used;
  for (const series::AxisTick& tick : ticks.ticks) {
    QString label = ToQString(tick.label);
    // A zero-width space sets a repeated label apart without showing.
    while (used.contains(label)) label += QChar(0x200B);
    used.insert(label);
    axis->append(label, tick.value);
  }
  axis->setRange(range.min, range.max);
}

void ShowXAxis(QCategoryAxis* timeAxis, QValueAxis* valueAxis, const TimeScale& scale, AxisRange range, int pixels) {
  const bool time = scale.kind != TimeKind::None;
  valueAxis->setVisible(!time);
  timeAxis->setVisible(time);
  if (!time) return;
  const series::AxisTicks ticks = TimeTicks(scale, range, pixels);
  ShowTimeTicks(timeAxis, range, ticks);
  const QString title = TimeTitle(scale, range, ticks.step);
  timeAxis->setTitleText(title);
  valueAxis->setTitleText(title);
}

}  // namespace qelta::ui
