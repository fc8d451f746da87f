// The chart: thinning of long series, axis scales, zoom and hover texts.

#include <QCategoryAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_scale.h"
#include "ui/chart/time_axis.h"

namespace qelta::uitest {
namespace {

std::vector<double> Wave(std::size_t count) {
  std::vector<double> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = std::sin(static_cast<double>(i) * 0.01) * 50 + 20;
  return values;
}

TEST(ChartScale, NiceStepRoundsUpToOneTwoOrFive) {
  const std::pair<double, double> cases[] = {{0.7, 1}, {1, 1},        {1.3, 2},    {3, 5},
                                             {7, 10},  {0.013, 0.02}, {99.9, 100}, {1200, 2000}};
  for (const auto& [raw, nice] : cases) EXPECT_DOUBLE_EQ(ui::NiceStep(raw), nice) << raw;
}

TEST(ChartScale, StepDecimalsWriteEveryTick) {
  const std::pair<double, int> cases[] = {{100, 0}, {5, 0}, {1, 0}, {0.5, 1}, {0.2, 1}, {0.05, 2}, {0.001, 3}};
  for (const auto& [step, decimals] : cases) EXPECT_EQ(ui::StepDecimals(step), decimals) << step;
}

TEST(ChartScale, RangeFitsTheValuesWithAMargin) {
  const std::vector<double> values = {10, 30, 20};
  const ui::AxisRange range = ui::FitWithMargin(values);
  EXPECT_DOUBLE_EQ(range.min, 9);
  EXPECT_DOUBLE_EQ(range.max, 31);
  const std::vector<double> flat = {-2.5, -2.5};
  const ui::AxisRange band = ui::FitWithMargin(flat);
  EXPECT_LT(band.min, -2.5);
  EXPECT_GT(band.max, -2.5);
}

// Satellite time in days, as the window places records by it.
const ui::TimeScale SatelliteDays{ui::TimeKind::Satellite, 0, 86400000};

class ChannelChartTest : public ::testing::Test {
 protected:
  ChannelChartTest() { chart.resize(777, 273); }
  ui::ChannelChart chart;
};

TEST_F(ChannelChartTest, AxesFitTheRecordsWithReadableTicks) {
  chart.ShowSeries(Wave(1000), "mA", DisplayKind::Fixed, '.');
  EXPECT_EQ(chart.PointCount(), 1000u);
  EXPECT_DOUBLE_EQ(chart.AxisX()->min(), 0.5);
  EXPECT_DOUBLE_EQ(chart.AxisX()->max(), 1000.5);
  EXPECT_EQ(chart.AxisX()->tickType(), QValueAxis::TicksDynamic);
  EXPECT_DOUBLE_EQ(chart.AxisX()->tickInterval(), 100);
  EXPECT_LT(chart.AxisY()->min(), -30);
  EXPECT_GT(chart.AxisY()->max(), 70);
  EXPECT_LT(chart.AxisY()->max(), 80);

  chart.ShowSeries({4.0}, "V", DisplayKind::Fixed, '.');
  EXPECT_DOUBLE_EQ(chart.AxisX()->tickInterval(), 1);  // never between two records
  EXPECT_EQ(chart.Lines().DrawnPoints().size(), 1);
}

TEST_F(ChannelChartTest, LongSeriesIsThinnedToThePlotAndRefilledOnZoom) {
  std::vector<double> values = Wave(100000);
  values[50000] = 1000;
  chart.ShowSeries(values, "mA", DisplayKind::Fixed, '.');
  // At most the first, lowest, highest and last point of each pixel column.
  EXPECT_LE(chart.Lines().DrawnPoints().size(), 4 * 777);
  EXPECT_TRUE(chart.Lines().DrawnPoints().contains(QPointF(50001, 1000)));

  chart.AxisX()->setRange(49990, 50010);  // as a rubber band does
  // The 21 records in view and one beyond each edge, so the line runs on.
  EXPECT_EQ(chart.Lines().DrawnPoints().size(), 23);
  EXPECT_EQ(chart.Lines().DrawnPoints().at(0).x(), 49989);
  EXPECT_EQ(chart.Lines().DrawnPoints().at(12), QPointF(50001, 1000));
  EXPECT_DOUBLE_EQ(chart.AxisX()->tickInterval(), 2);

  chart.ResetZoom();
  EXPECT_DOUBLE_EQ(chart.AxisX()->min(), 0.5);
  EXPECT_DOUBLE_EQ(chart.AxisX()->max(), 100000.5);
  EXPECT_LE(chart.Lines().DrawnPoints().size(), 4 * 777);
}

TEST_F(ChannelChartTest, HoverTextNamesRecordValueAndUnit) {
  chart.ShowSeries({110.97301, -2.2032}, "mA", DisplayKind::Fixed, ',');
  EXPECT_EQ(chart.PointText(1).toStdString(), "#1: 110,97 mA");
  EXPECT_EQ(chart.PointText(2).toStdString(), "#2: -2,20 mA");
  EXPECT_TRUE(chart.PointText(3).isEmpty());
  chart.ShowSeries({2.0}, "", DisplayKind::Hex, '.');
  EXPECT_EQ(chart.PointText(1).toStdString(), "#1: 2");
}

TEST_F(ChannelChartTest, RecordUnderTheMouseIsTheNearestOne) {
  chart.ShowSeries(Wave(10), "mA", DisplayKind::Fixed, '.');
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  const QRectF plot = chart.chart()->plotArea();
  auto viewPoint = [&](double x) {
    const double midY = (chart.AxisY()->min() + chart.AxisY()->max()) / 2;
    const QPointF inChart = chart.chart()->mapToPosition(QPointF(x, midY), chart.Series());
    return chart.mapFromScene(chart.chart()->mapToScene(inChart));
  };
  EXPECT_EQ(chart.RecordAt(viewPoint(3.2)), 3u);
  EXPECT_EQ(chart.RecordAt(viewPoint(7.6)), 8u);
  EXPECT_EQ(chart.RecordAt(QPointF(plot.left() - 20, plot.top() + 5)), 0u);
}

// The texts the chart's scene shows once laid out: tick labels and titles.
std::set<std::string> SceneTexts(ui::ChannelChart& chart) {
  QCoreApplication::processEvents();
  std::set<std::string> texts;
  for (QGraphicsItem* item : chart.scene()->items()) {
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && text->isVisible()) {
      texts.insert(text->toPlainText().toStdString());
    }
  }
  return texts;
}

TEST_F(ChannelChartTest, TickLabelsFollowTheChannelsForm) {
  struct Case {
    const char* name;
    std::vector<double> values;
    const char* unit;
    DisplayKind kind;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
  };
  const Case cases[] = {
      // A counter over a few counts: whole ticks only, no "0.5".
      {"counter", {3, 4, 5, 6}, "", DisplayKind::Integer, {"3", "4", "5", "6"}, {"3.5", "4.5"}},
      // Hex like its box: 500 is "1F4".
      {"hex", {0, 500}, "", DisplayKind::Hex, {"0", "64", "C8", "12C", "190", "1F4"}, {"100", "500"}},
      // A fixed channel keeps its decimals and names its unit.
      {"fixed", {0, 1}, "V", DisplayKind::Fixed, {"0.2", "0.4", "V", "Record"}, {}},
  };
  chart.show();
  for (const Case& c : cases) {
    chart.ShowSeries(c.values, QString::fromLatin1(c.unit), c.kind, '.');
    const std::set<std::string> texts = SceneTexts(chart);
    std::string all;
    for (const std::string& t : texts) all += "[" + t + "]";
    for (const std::string& label : c.shown)
      EXPECT_TRUE(texts.count(label)) << c.name << ": " << label << " in " << all;
    for (const std::string& label : c.notShown) EXPECT_FALSE(texts.count(label)) << c.name << ": " << label;
    EXPECT_EQ(chart.AxisY()->titleText().toStdString(), c.unit) << c.name;
    EXPECT_EQ(chart.AxisY()->isTitleVisible(), *c.unit != 0) << c.name;
  }
  // A rubber band below zero: a hex scale writes no wrapped-around labels.
  chart.ShowSeries({0, 500}, "", DisplayKind::Hex, '.');
  chart.AxisY()->setRange(-300, -100);
  const std::set<std::string> below = SceneTexts(chart);
  EXPECT_TRUE(below.count("-200"));
  for (const std::string& text : below) EXPECT_EQ(text.find("FFFF"), std::string::npos) << text;
}

TEST_F(ChannelChartTest, HoverPicksThePointNearestOnScreenOrNone) {
  chart.ShowSeries({0, 100, 0}, "mA", DisplayKind::Fixed, '.');
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  auto viewPoint = [&](double x, double y) {
    const QPointF inChart = chart.chart()->mapToPosition(QPointF(x, y), chart.Series());
    return chart.mapFromScene(chart.chart()->mapToScene(inChart));
  };
  // Nearest in x is record 2, but its point is far above: record 1 is near.
  EXPECT_EQ(chart.HoverRecordAt(viewPoint(1.03, 1)), 1u);
  EXPECT_EQ(chart.HoverRecordAt(viewPoint(2, 0) + QPoint(0, 0)), 0u);
  EXPECT_EQ(chart.HoverRecordAt(viewPoint(2, 99)), 2u);
  EXPECT_EQ(chart.HoverRecordAt(viewPoint(2.5, 50)), 0u);  // between points, near none
  EXPECT_EQ(chart.HoverRecordAt(viewPoint(2.98, 2)), 3u);
}

TEST_F(ChannelChartTest, PlacedRecordsAreDrawnAndPickedByTheirX) {
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  // Two passes a day apart, the middle record without a place.
  chart.SetPlacement({{1.0, 1.01, NAN, 2.0, 2.02}, QStringLiteral("Satellite time [days]"), SatelliteDays});
  chart.ShowSeries({10, 11, 12, 13, 14}, "V", DisplayKind::Fixed, '.');
  EXPECT_EQ(chart.AxisX()->titleText().toStdString(), "Satellite time (days and clock time)");
  EXPECT_TRUE(chart.TimeAxis()->isVisible());
  EXPECT_FALSE(chart.AxisX()->isVisible());
  // A line per pass: none across the day between them.
  EXPECT_EQ(chart.Lines().LinesShown(), 2u);
  EXPECT_EQ(chart.Lines().DrawnPoints(), (QList<QPointF>{{1.0, 10}, {1.01, 11}, {2.0, 13}, {2.02, 14}}));
  EXPECT_EQ(chart.Lines().LineAt(0).size(), 2u);
  EXPECT_LT(chart.AxisX()->min(), 1.0);
  EXPECT_GT(chart.AxisX()->max(), 2.02);

  chart.SetCursor(4);
  ASSERT_EQ(chart.Cursor()->count(), 2);
  EXPECT_EQ(chart.Cursor()->at(0).x(), 2.0);
  chart.SetCursor(3);  // no place, no cursor
  EXPECT_EQ(chart.Cursor()->count(), 0);

  const double midY = (chart.AxisY()->min() + chart.AxisY()->max()) / 2;
  auto viewPoint = [&](double x) {
    const QPointF inChart = chart.chart()->mapToPosition(QPointF(x, midY), chart.Series());
    return chart.mapFromScene(chart.chart()->mapToScene(inChart));
  };
  EXPECT_EQ(chart.RecordAt(viewPoint(1.2)), 2u);
  EXPECT_EQ(chart.RecordAt(viewPoint(1.9)), 4u);
  EXPECT_EQ(chart.RecordAt(viewPoint(2.015)), 5u);

  // A series of another length falls back to the record number.
  chart.ShowSeries({1, 2}, "V", DisplayKind::Fixed, '.');
  EXPECT_EQ(chart.AxisX()->titleText().toStdString(), "Record");
  EXPECT_TRUE(chart.AxisX()->isVisible());
  EXPECT_FALSE(chart.TimeAxis()->isVisible());
  EXPECT_EQ(chart.Lines().DrawnPoints().at(1), QPointF(2, 2));

  // The cursor on a record the next, shorter series does not have is gone,
  // not drawn where memory past the places says.
  chart.SetPlacement({{1.0, 1.01, 1.5, 2.0, 2.02}, QStringLiteral("Satellite time [days]"), SatelliteDays});
  chart.ShowSeries({10, 11, 12, 13, 14}, "V", DisplayKind::Fixed, '.');
  chart.SetCursor(5);
  ASSERT_EQ(chart.Cursor()->count(), 2);
  chart.SetPlacement({{3.0, 3.5}, QStringLiteral("Satellite time [days]"), SatelliteDays});
  chart.ShowSeries({1, 2}, "V", DisplayKind::Fixed, '.');
  EXPECT_EQ(chart.CursorRecord(), 0u);
  EXPECT_EQ(chart.Cursor()->count(), 0);
}

}  // namespace
}  // namespace qelta::uitest

namespace qelta::uitest {
namespace {

// 2026-12-14T00:00:00Z.
constexpr double Dec14Ms = 1797206400000;

TEST(TimeAxis, TicksComeBackInTheChartsOwnUnits) {
  struct Case {
    ui::TimeScale scale;
    ui::AxisRange range;
    std::vector<std::pair<double, std::string>> ticks;
  };
  const Case cases[] = {
      // Hours from midnight, as the window places reception times.
      {{ui::TimeKind::Reception, Dec14Ms, 3600000}, {1.9, 4.1}, {{2, "Dec 14 02:00"}, {4, "04:00"}}},
      // Days from midnight, as Trends places them, across midnight.
      {{ui::TimeKind::Reception, Dec14Ms, 86400000}, {0.9, 1.3}, {{1, "Dec 15 00:00"}, {1.25, "06:00"}}},
      // Satellite days.
      {{ui::TimeKind::Satellite, 0, 86400000}, {11.9, 14.1}, {{12, "12d"}, {14, "14d"}}},
  };
  // 260 pixels: room for a few labels only.
  for (const Case& c : cases) {
    const series::AxisTicks ticks = ui::TimeTicks(c.scale, c.range, 260);
    std::vector<std::pair<double, std::string>> got;
    for (const series::AxisTick& tick : ticks.ticks) got.emplace_back(tick.value, tick.label);
    EXPECT_EQ(got, c.ticks) << c.range.min;
  }
  EXPECT_TRUE(ui::TimeTicks({}, {0, 10}, 800).ticks.empty());
}

TEST(TimeAxis, RepeatedLabelsEachGetATick) {
  QCategoryAxis axis;
  series::AxisTicks ticks;
  ticks.ticks = {{1, "Dec 14 12:00"}, {2, "00:00"}, {3, "12:00"}, {4, "Dec 15 00:00"}, {5, "12:00"}};
  ui::ShowTimeTicks(&axis, {0.5, 5.5}, ticks);
  ASSERT_EQ(axis.count(), 5);
  EXPECT_EQ(axis.endValue(axis.categoriesLabels()[4]), 5);
  EXPECT_EQ(axis.categoriesLabels()[4].trimmed().left(5), QStringLiteral("12:00"));
  EXPECT_DOUBLE_EQ(axis.min(), 0.5);
  EXPECT_DOUBLE_EQ(axis.max(), 5.5);
  // Shown again, the old ticks are gone.
  ui::ShowTimeTicks(&axis, {0.5, 1.5}, {{}, {{1, "Dec 14 12:00"}}});
  EXPECT_EQ(axis.count(), 1);
}

}  // namespace
}  // namespace qelta::uitest
