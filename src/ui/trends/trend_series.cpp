/*
 * Turns a table of beacons into chart coordinates and answers the chart's queries on them. SetAxis
 * derives the working state from the stored table: x for each beacon, the order by x, the breaks,
 * then the typical pass width, with later steps reading the earlier ones. The range, line, band
 * and summary queries only read that state. Values and x are looked up by beacon number in archive
 * order, while breaks count places in x order, which m_sorted turns into beacon numbers.
 */
#include "ui/trends/trend_series.h"

#include "series/gaps.h"
#include "series/range_summary.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <utility>

namespace qelta::ui {
namespace {

constexpr double MsPerDay = 86400000.0;
constexpr double SecondsPerDay = 86400.0;

// Slots where a log begins after the one before it has ended. Two stations
// hearing the same passes interleave their logs: no break between those.
std::vector<std::size_t> LogBreaks(const archive::TrendTable& table, std::span<const double> xs,
                                   std::span<const std::uint32_t> sorted) {
  // A log with no beacon on the axis keeps these infinities, but the second loop looks up only
  // logs it meets in sorted.
  std::vector<double> firstX(table.logPaths.size(), INFINITY), lastX(table.logPaths.size(), -INFINITY);
  const auto known = [&](std::int32_t log) { return log >= 0 && static_cast<std::size_t>(log) < firstX.size(); };
  for (const std::uint32_t i : sorted) {
    const std::int32_t log = table.logId[i];
    if (!known(log)) continue;
    firstX[static_cast<std::size_t>(log)] = std::min(firstX[static_cast<std::size_t>(log)], xs[i]);
    lastX[static_cast<std::size_t>(log)] = std::max(lastX[static_cast<std::size_t>(log)], xs[i]);
  }
  std::vector<std::size_t> breaks;
  for (std::size_t s = 1; s < sorted.size(); ++s) {
    const std::int32_t before = table.logId[sorted[s - 1]], now = table.logId[sorted[s]];
    if (before == now || !known(before) || !known(now)) continue;
    // With log 0 over x 1 to 3 and log 1 over 5 to 8, 3 <= 5 puts a break at log 1's first beacon.
    // With 1 to 6 and 2 to 9 interleaved, 6 > 2 and no change of log makes a break.
    if (lastX[static_cast<std::size_t>(before)] <= firstX[static_cast<std::size_t>(now)]) breaks.push_back(s);
  }
  return breaks;
}

}  // namespace

void TrendSeries::Take(archive::TrendTable table, archive::TrendAxis axis) {
  m_table = std::move(table);
  SetAxis(axis);
}

void TrendSeries::SetAxis(archive::TrendAxis axis) {
  m_axis = axis;
  m_xs = archive::AxisValues(m_table, axis);
  if (axis == archive::TrendAxis::ReceptionTime) {
    std::int64_t first = archive::NoTime;
    for (const std::int64_t ms : m_table.receivedMs) {
      if (ms != archive::NoTime && (first == archive::NoTime || ms < first)) first = ms;
    }
    m_originMs = 0;
    // A first reception at 108000000 ms, 06:00 on the second day of 1970, gives the origin
    // 86400000 and the x 0.25, so whole values of x fall on midnight UTC.
    if (first != archive::NoTime) {
      const QDate day = QDateTime::fromMSecsSinceEpoch(first, Qt::UTC).date();
      m_originMs = QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    }
    for (double& x : m_xs) x = (x - static_cast<double>(m_originMs)) / MsPerDay;
  } else if (axis == archive::TrendAxis::SatelliteTime) {
    for (double& x : m_xs) x /= SecondsPerDay;
  }
  m_sorted = series::OrderByX(m_xs);
  m_breaks.clear();
  // LogBreaks looks up logId by beacon number, so the table must hold one entry for each x.
  if (axis != archive::TrendAxis::ArchiveOrder && m_table.logId.size() == m_xs.size()) {
    const std::vector<std::size_t> logBreaks = LogBreaks(m_table, m_xs, m_sorted);
    // Gaps are judged on x alone, so the first channel's values serve all.
    const series::SeriesView view{m_xs, m_xs, m_sorted};
    m_breaks = series::FindBreaks(view, series::AxisKind::Time, logBreaks);
  }
  // Without breaks there is no pass to measure, and the zero makes Bands decline.
  m_passWidth = m_breaks.empty() ? 0 : series::TypicalPassWidth({m_xs, m_xs, m_sorted}, m_breaks);
}

TimeScale TrendSeries::Scale() const {
  switch (m_axis) {
    case archive::TrendAxis::ReceptionTime:
      return {TimeKind::Reception, static_cast<double>(m_originMs), MsPerDay};
    case archive::TrendAxis::SatelliteTime:
      return {TimeKind::Satellite, 0, MsPerDay};
    default:
      return {};
  }
}

QString TrendSeries::AxisTitle() const { return QStringLiteral("Archive order [beacon]"); }

AxisRange TrendSeries::FullX() const {
  if (m_sorted.empty()) return {0, 1};
  const double lo = m_xs[m_sorted.front()];
  const double hi = m_xs[m_sorted.back()];
  if (!(hi > lo)) return {lo - 0.5, hi + 0.5};
  // On time a little room at both ends, so that the first and last passes
  // stand clear of the axes, to be seen and pointed at.
  const double room = m_axis == archive::TrendAxis::ArchiveOrder ? 0 : (hi - lo) * EndRoom;
  return {lo - room, hi + room};
}

AxisRange TrendSeries::FullY(int slot) const {
  std::vector<double> placed;
  placed.reserve(m_sorted.size());
  const std::span<const double> values = Values(slot);
  for (const std::uint32_t i : m_sorted) placed.push_back(values[i]);
  return FitWithMargin(placed);
}

series::ThinnedLines TrendSeries::Lines(int slot, AxisRange x, int columns) const {
  return series::ThinToColumns(View(slot), x.min, x.max, columns, m_breaks);
}

std::optional<TrendBands> TrendSeries::Bands(int slot, AxisRange x, int columns) const {
  if (m_breaks.empty() || !(m_passWidth > 0) || !(x.max > x.min) || columns <= 0) return std::nullopt;
  // A typical pass of 0.01 days across 1000 columns is 2 pixels wide with 5 days in view, so bands
  // are used; with 2 days in view it is 5 pixels and the lines stay.
  const double pixels = m_passWidth * columns / (x.max - x.min);
  if (pixels >= BandBelowPixels) return std::nullopt;
  std::vector<series::PassBand> passes = series::SummarisePasses(View(slot), m_breaks, x.min, x.max);
  if (passes.size() < 2) return std::nullopt;
  TrendBands bands;
  bands.bands = series::MergeByColumn(passes, x.min, x.max, columns);
  bands.starts = series::BandBreaks(bands.bands, x.min, x.max, columns);
  series::MergeNarrowRuns(bands.bands, bands.starts, x.min, x.max, columns);
  return bands;
}

series::RangeSummary TrendSeries::Summary(int slot, AxisRange x) const {
  return series::SummariseBetween(View(slot), x.min, x.max);
}

std::vector<std::uint32_t> TrendSeries::BeaconsIn(AxisRange x) const {
  std::vector<std::uint32_t> in;
  // Going by beacon number and not through m_sorted keeps the result in archive order. Both ends
  // count as in range, and an x of NaN fails the comparisons.
  for (std::uint32_t i = 0; i < m_xs.size(); ++i) {
    if (m_xs[i] >= x.min && m_xs[i] <= x.max) in.push_back(i);
  }
  return in;
}

}  // namespace qelta::ui
