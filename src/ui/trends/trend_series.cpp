#include "ui/trends/trend_series.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <utility>

namespace qelta::ui {
namespace {

constexpr double MsPerDay = 86400000.0;
constexpr double SecondsPerDay = 86400.0;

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
    if (first != archive::NoTime) {
      const QDate day = QDateTime::fromMSecsSinceEpoch(first, Qt::UTC).date();
      m_originMs = QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    }
    for (double& x : m_xs) x = (x - static_cast<double>(m_originMs)) / MsPerDay;
  } else if (axis == archive::TrendAxis::SatelliteTime) {
    for (double& x : m_xs) x /= SecondsPerDay;
  }
  m_sorted = archive::SortedByX(m_xs);
}

QString TrendSeries::AxisTitle() const {
  switch (m_axis) {
    case archive::TrendAxis::ReceptionTime:
      return QStringLiteral("Reception time [days UTC from %1]")
          .arg(QDateTime::fromMSecsSinceEpoch(m_originMs, Qt::UTC).date().toString(Qt::ISODate));
    case archive::TrendAxis::SatelliteTime:
      return QStringLiteral("Satellite time [days]");
    default:
      return QStringLiteral("Archive order [beacon]");
  }
}

AxisRange TrendSeries::FullX() const {
  if (m_sorted.empty()) return {0, 1};
  const double lo = m_xs[m_sorted.front()];
  const double hi = m_xs[m_sorted.back()];
  if (hi > lo) return {lo, hi};
  return {lo - 0.5, hi + 0.5};
}

AxisRange TrendSeries::FullY(int slot) const {
  std::vector<double> placed;
  placed.reserve(m_sorted.size());
  const std::span<const double> values = Values(slot);
  for (const std::uint32_t i : m_sorted) placed.push_back(values[i]);
  return FitWithMargin(placed);
}

std::vector<archive::TrendPoint> TrendSeries::Points(int slot, AxisRange x, int columns) const {
  return archive::ThinForChart(m_xs, Values(slot), m_sorted, x.min, x.max, std::max(columns, 1));
}

archive::RangeSummary TrendSeries::Summary(int slot, AxisRange x) const {
  return archive::SummariseRange(m_xs, Values(slot), m_sorted, x.min, x.max);
}

std::vector<std::uint32_t> TrendSeries::BeaconsIn(AxisRange x) const {
  std::vector<std::uint32_t> in;
  for (std::uint32_t i = 0; i < m_xs.size(); ++i) {
    if (m_xs[i] >= x.min && m_xs[i] <= x.max) in.push_back(i);
  }
  return in;
}

}  // namespace qelta::ui
