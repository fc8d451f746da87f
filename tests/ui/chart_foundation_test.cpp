// The window's chart and Trends draw through one foundation: the same
// values on the same axis give the same gaps and the same thinned points.

#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "series/thinning.h"
#include "ui/chart/channel_chart.h"
#include "ui/trends/trend_chart.h"
#include "ui/trends/trend_series.h"

namespace qelta::uitest {
namespace {

constexpr double SecondsPerDay = 86400;

// Three passes of 20,000 beacons 0.5 s apart, hours between them, a spike
// and a dip in the middle one; satellite time in seconds.
struct Passes {
  std::vector<double> satSeconds;
  std::vector<double> values;
  std::size_t spike = 0, dip = 0;

  Passes() {
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < 20000; ++i) {
        satSeconds.push_back(pass * 6 * 3600.0 + i * 0.5);
        values.push_back(std::sin(i * 0.003) * 10 + pass);
      }
    }
    spike = 31000;
    dip = 33000;
    values[spike] = 500;
    values[dip] = -500;
  }
};

archive::TrendTable TableOf(const Passes& passes) {
  archive::TrendTable table;
  table.channels = {17};
  table.logPaths = {"one.kss"};
  table.values.resize(1);
  for (std::size_t i = 0; i < passes.values.size(); ++i) {
    table.order.push_back(static_cast<std::int64_t>(i) + 1);
    table.receivedMs.push_back(archive::NoTime);
    table.satTime.push_back(passes.satSeconds[i]);
    table.logId.push_back(0);
    table.values[0].push_back(passes.values[i]);
  }
  return table;
}

std::vector<QPointF> AsPoints(const std::vector<series::Point>& points) {
  std::vector<QPointF> out;
  for (const series::Point& p : points) out.emplace_back(p.x, p.y);
  return out;
}

TEST(ChartFoundation, BothChartsThinTheSameValuesAlike) {
  const Passes passes;
  ui::ChannelChart channelChart;
  channelChart.resize(900, 400);
  std::vector<double> days;
  for (const double s : passes.satSeconds) days.push_back(s / SecondsPerDay);
  channelChart.SetPlacement({days, QString(), {ui::TimeKind::Satellite, 0, SecondsPerDay * 1000}});
  channelChart.ShowSeries(passes.values, "mA", DisplayKind::Fixed, '.');

  ui::TrendSeries trendSeries;
  trendSeries.Take(TableOf(passes), archive::TrendAxis::SatelliteTime);
  ui::TrendChart trendChart;
  trendChart.resize(900, 400);
  trendChart.Show(&trendSeries, ui::KeptView::Nothing);

  // The same gaps: the two hours-long pauses between the passes.
  EXPECT_EQ(channelChart.Breaks(), (std::vector<std::size_t>{20000, 40000}));
  EXPECT_EQ(trendSeries.Breaks(), channelChart.Breaks());

  // The same points for the same range and columns, every extreme kept.
  for (const int columns : {1, 300, 1000}) {
    SCOPED_TRACE(columns);
    const double x0 = days.front(), x1 = days.back();
    const series::ThinnedLines fromChannel =
        series::ThinToColumns(channelChart.View(), x0, x1, columns, channelChart.Breaks());
    const series::ThinnedLines fromTrend = trendSeries.Lines(0, {x0, x1}, columns);
    EXPECT_EQ(AsPoints(fromChannel.points), AsPoints(fromTrend.points));
    EXPECT_EQ(fromChannel.lineStarts, fromTrend.lineStarts);
    EXPECT_EQ(fromChannel.LineCount(), 3u);
    const std::vector<QPointF> drawn = AsPoints(fromChannel.points);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), QPointF(days[passes.spike], 500)), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), QPointF(days[passes.dip], -500)), drawn.end());
  }

  // And each chart draws exactly what the foundation hands back for its
  // own range and plot width, a line per pass.
  const auto expectDrawn = [](const ui::SegmentLines& lines, const series::ThinnedLines& expected) {
    EXPECT_EQ(AsPoints(lines.Drawn()), AsPoints(expected.points));
    ASSERT_EQ(lines.LinesShown(), expected.LineCount());
    for (std::size_t i = 0; i < expected.LineCount(); ++i) {
      EXPECT_EQ(lines.LineAt(i).size(), expected.Line(i).size()) << i;
    }
  };
  expectDrawn(channelChart.Lines(),
              series::ThinToColumns(channelChart.View(), channelChart.AxisX()->min(), channelChart.AxisX()->max(),
                                    channelChart.Columns(), channelChart.Breaks()));
  expectDrawn(trendChart.Lines(0), trendSeries.Lines(0, trendChart.VisibleX(), trendChart.Columns()));
  EXPECT_EQ(trendChart.Lines(0).LinesShown(), 3u);
}

TEST(ChartFoundation, RecordNumbersNeverBreakAndLogsThatFollowEachOtherDo) {
  const Passes passes;
  ui::ChannelChart channelChart;
  channelChart.ShowSeries(passes.values, "mA", DisplayKind::Fixed, '.');
  EXPECT_TRUE(channelChart.Breaks().empty());

  // Archive order counts beacons: no gaps there either.
  archive::TrendTable table = TableOf(passes);
  ui::TrendSeries byOrder;
  byOrder.Take(table, archive::TrendAxis::ArchiveOrder);
  EXPECT_TRUE(byOrder.Breaks().empty());

  // Two logs, the second beginning 1.5 s after the first ends (no gap by
  // spacing), break; two that interleave (two stations on one pass) do not.
  table = TableOf(passes);
  table.logPaths = {"a.kss", "b.kss"};
  for (std::size_t i = 0; i < table.Size(); ++i) table.satTime[i] = static_cast<double>(i) * 0.5;
  for (std::size_t i = 0; i < table.Size(); ++i) table.logId[i] = i < 1000 ? 0 : 1;
  table.satTime[1000] = table.satTime[999] + 1.5;
  for (std::size_t i = 1001; i < table.Size(); ++i) table.satTime[i] = table.satTime[i - 1] + 0.5;
  ui::TrendSeries following;
  following.Take(table, archive::TrendAxis::SatelliteTime);
  EXPECT_EQ(following.Breaks(), (std::vector<std::size_t>{1000}));

  for (std::size_t i = 0; i < table.Size(); ++i) table.logId[i] = static_cast<std::int32_t>(i % 2);
  ui::TrendSeries interleaved;
  interleaved.Take(table, archive::TrendAxis::SatelliteTime);
  EXPECT_TRUE(interleaved.Breaks().empty());
}

// Passes of 60 beacons 10 s apart (of 4 from pass shortFrom on), `apart`
// seconds from one pass to the next (90 minutes unless said), a spike in
// pass 123: over the whole span of 300 a pass is under a pixel.
archive::TrendTable ManyPasses(int count = 300, double apart = 5400, int shortFrom = 300) {
  archive::TrendTable table;
  table.channels = {17};
  table.logPaths = {"one.kss"};
  table.values.resize(1);
  for (int pass = 0; pass < count; ++pass) {
    for (int i = 0; i < (pass >= shortFrom ? 4 : 60); ++i) {
      table.order.push_back(static_cast<std::int64_t>(table.order.size()) + 1);
      table.receivedMs.push_back(archive::NoTime);
      table.satTime.push_back(pass * apart + i * 10);
      table.logId.push_back(0);
      table.values[0].push_back(pass == 123 && i == 30 ? 900 : std::sin(i * 0.1) + pass * 0.01);
    }
  }
  return table;
}

// A Trends chart of 900 × 400 on view, showing the table on satellite time.
struct ShownTrend {
  explicit ShownTrend(archive::TrendTable table) {
    series.Take(std::move(table), archive::TrendAxis::SatelliteTime);
    chart.resize(900, 400);
    chart.show();
    exposed = QTest::qWaitForWindowExposed(&chart);
    chart.Show(&series, ui::KeptView::Nothing);
  }

  ui::TrendSeries series;
  ui::TrendChart chart;
  bool exposed = false;
};

TEST(ChartFoundation, PassesAFewPixelsWideAreDrawnAsBandsWithTheMeanAsLine) {
  ShownTrend shown(ManyPasses());
  ASSERT_TRUE(shown.exposed);
  ui::TrendSeries& series = shown.series;
  ui::TrendChart& chart = shown.chart;

  const ui::SegmentLines& lines = chart.Lines(0);
  ASSERT_FALSE(lines.Bands().empty());
  EXPECT_LE(lines.Bands().size(), static_cast<std::size_t>(chart.Columns()));
  EXPECT_EQ(lines.LinesShown(), 1u);  // passes evenly spaced: no gap among them
  std::size_t beacons = 0;
  double highest = -INFINITY;
  for (const series::PassBand& band : lines.Bands()) {
    EXPECT_LE(band.minY, band.meanY);
    EXPECT_LE(band.meanY, band.maxY);
    beacons += band.count;
    highest = std::max(highest, band.maxY);
  }
  EXPECT_EQ(beacons, 300u * 60);
  EXPECT_EQ(highest, 900) << "the spike is in its band";
  // The line is the bands' means.
  ASSERT_EQ(lines.Drawn().size(), lines.Bands().size());
  EXPECT_EQ(lines.Drawn()[5].y, lines.Bands()[5].meanY);

  // The band under the mouse is what the readout tells.
  const series::PassBand& some = lines.Bands()[lines.Bands().size() / 2];
  const QPointF at = chart.chart()->mapToPosition(QPointF(some.x, some.meanY), chart.Line(0));
  const std::optional<ui::TrendHover> hover = chart.HoverAt(chart.mapFromScene(chart.chart()->mapToScene(at)));
  ASSERT_TRUE(hover.has_value());
  ASSERT_TRUE(hover->band.has_value());
  EXPECT_EQ(hover->band->count, some.count);

  // Three passes in view are lines again, one per pass (and the ends of the
  // passes beyond each edge), none across the time between passes.
  chart.ShowX({121 * 5400.0 / SecondsPerDay, (123 * 5400.0 + 600) / SecondsPerDay});
  EXPECT_TRUE(lines.Bands().empty());
  std::vector<int> passesDrawn;
  for (std::size_t i = 0; i < lines.LinesShown(); ++i) {
    const auto passOf = [](const series::Point& p) { return static_cast<int>(p.x * SecondsPerDay / 5400); };
    const std::vector<series::Point> line = lines.LineAt(i);
    for (const series::Point& p : line) EXPECT_EQ(passOf(p), passOf(line.front())) << "line " << i;
    passesDrawn.push_back(passOf(line.front()));
  }
  EXPECT_EQ(passesDrawn, (std::vector<int>{120, 121, 122, 123, 124}));
  EXPECT_FALSE(series.Bands(0, chart.VisibleX(), chart.Columns()).has_value());
}

// Twelve passes nine hours apart, all in view: each pass is a bar of its
// own, band and mean, with nothing drawn across the hours between.
TEST(ChartFoundation, PassesHoursApartStandAsBarsOfTheirOwn) {
  ShownTrend shown(ManyPasses(12, 9 * 3600.0));
  ASSERT_TRUE(shown.exposed);
  ui::TrendChart& chart = shown.chart;

  const ui::SegmentLines& lines = chart.Lines(0);
  ASSERT_EQ(lines.Bands().size(), 12u);
  EXPECT_EQ(lines.LinesShown(), 12u);
  const QImage picture = chart.grab().toImage();
  const QColor background = picture.pixelColor(chart.chart()->plotArea().center().toPoint());
  for (const series::PassBand& band : lines.Bands()) {
    const QPoint mean = chart.mapFromScene(
        chart.chart()->mapToScene(chart.chart()->mapToPosition({band.x, band.meanY}, chart.Line(0))));
    if (!chart.chart()->plotArea().adjusted(3, 0, -3, 0).contains(mean)) continue;  // cut by the edge
    int drawn = 0;  // the mean's tick across the bar, a few pixels wide
    for (int dx = -2; dx <= 2; ++dx) drawn += picture.pixelColor(mean + QPoint(dx, 0)) != background ? 1 : 0;
    EXPECT_GE(drawn, 4) << "pass at " << band.x;
  }
}

// Forty passes an hour apart, the last ten short: zoomed in step by step
// towards the short ones, bands give way to lines once and for all,
// whichever passes are in view.
TEST(ChartFoundation, BandsGiveWayToLinesOnceWhenZoomingIn) {
  ShownTrend shown(ManyPasses(40, 3600, 30));
  ASSERT_TRUE(shown.exposed);
  ui::TrendSeries& series = shown.series;
  ui::TrendChart& chart = shown.chart;
  const ui::SegmentLines& lines = chart.Lines(0);
  bool banded = true;
  int switches = 0;
  const double end = series.FullX().max;
  for (double span = 5; span > 0.01; span *= 0.9) {
    chart.ShowX({end - span, end});
    const bool now = !lines.Bands().empty();
    if (now != banded) ++switches;
    banded = now;
  }
  EXPECT_EQ(switches, 1);
  EXPECT_FALSE(banded);
}

}  // namespace
}  // namespace qelta::uitest
