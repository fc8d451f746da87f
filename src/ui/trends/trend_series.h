#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "archive/channel_trend.h"
#include "series/series.h"
#include "series/pass_bands.h"
#include "series/range_summary.h"
#include "series/thinning.h"
#include "ui/chart/chart_scale.h"
#include "ui/chart/time_axis.h"

namespace qelta::ui {

inline constexpr int MaxTrendChannels = 4;

// A pass narrower than this many pixels is drawn as its band of minimum to
// maximum with the mean as the line.
inline constexpr double BandBelowPixels = 4;

// Room left before the first and after the last beacon on a time axis, as
// a share of their span.
inline constexpr double EndRoom = 0.01;

// Per-pass bands merged to the pixel columns, and where their runs start.
struct TrendBands {
  std::vector<series::PassBand> bands;
  std::vector<std::size_t> starts;
};

// The archive's beacons ready to chart: the channels asked for, and x on
// the chosen axis in chart units (reception time in days from 00:00 UTC of
// the first reception day, satellite time in days, archive order as the
// beacon's number). Plain data: the reader fills one on its own thread and
// hands it to the window.
class TrendSeries {
 public:
  // The series of a table read afresh, on axis: every beacon's x and their
  // order by x are worked out here, by whoever read the table.
  void Take(archive::TrendTable table, archive::TrendAxis axis);
  void SetAxis(archive::TrendAxis axis);

  archive::TrendAxis Axis() const { return m_axis; }
  const archive::TrendTable& Table() const { return m_table; }
  int Slots() const { return static_cast<int>(m_table.channels.size()); }
  int ChannelOf(int slot) const { return m_table.channels[static_cast<std::size_t>(slot)]; }
  std::span<const double> Xs() const { return m_xs; }
  std::span<const double> Values(int slot) const { return m_table.values[static_cast<std::size_t>(slot)]; }
  // Beacons placed on the axis (x known), sorted by x.
  std::size_t Placed() const { return m_sorted.size(); }
  // The chart units' origin on the reception axis, ms since 1970 UTC.
  std::int64_t OriginMs() const { return m_originMs; }
  // How x reads as time; none for archive order.
  TimeScale Scale() const;
  // The title of an axis that is not a time.
  QString AxisTitle() const;

  // The placed beacons' span, widened to a unit when they share one x.
  AxisRange FullX() const;
  AxisRange FullY(int slot) const;
  // The slot's beacons as the chart foundation reads them, in x order.
  series::SeriesView View(int slot) const { return {m_xs, Values(slot), m_sorted}; }
  // Where lines stop (slots in x order): gaps in time, and where one log
  // ends before the next begins. Archive order has none.
  const std::vector<std::size_t>& Breaks() const { return m_breaks; }
  series::ThinnedLines Lines(int slot, AxisRange x, int columns) const;
  // The slot's passes in range as bands when the typical pass (of the
  // whole series) is narrower than BandBelowPixels across `columns`; none
  // when lines show more.
  std::optional<TrendBands> Bands(int slot, AxisRange x, int columns) const;
  series::RangeSummary Summary(int slot, AxisRange x) const;
  // The beacons with x in range, in archive order.
  std::vector<std::uint32_t> BeaconsIn(AxisRange x) const;

 private:
  archive::TrendTable m_table;
  archive::TrendAxis m_axis = archive::TrendAxis::ReceptionTime;
  std::vector<double> m_xs;
  std::vector<std::uint32_t> m_sorted;
  std::vector<std::size_t> m_breaks;
  double m_passWidth = 0;  // the typical pass's, in x
  std::int64_t m_originMs = 0;
};

}  // namespace qelta::ui
