// The chart's axes after any sequence of loads, channel clicks, zooms,
// resets and live records: every axis keeps a readable number of ticks at
// every moment. Qt lays out one label per tick whenever a range or an
// interval changes, so a moment with millions of ticks is a window that
// stops answering.

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QScrollBar>
#include <QTest>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_generator.h"
#include "model/channel_catalogue.h"
#include "ui/chart/channel_chart.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

constexpr double MaxTicks = 40;

// Ticks the axis would lay out in its present state.
double TickCount(const QValueAxis* axis) {
  if (axis->tickType() == QValueAxis::TicksFixed) return axis->tickCount();
  const double interval = axis->tickInterval();
  if (!(interval > 0)) return INFINITY;
  const double anchor = axis->tickAnchor();
  return std::floor((axis->max() - anchor) / interval) - std::ceil((axis->min() - anchor) / interval) + 1;
}

// Watches both axes of a chart through every signal that changes what Qt
// lays out, keeping the most ticks either axis had at any moment.
class AxisWatch {
 public:
  explicit AxisWatch(const ui::ChannelChart& chart) {
    for (QValueAxis* axis : {chart.AxisX(), chart.AxisY()}) {
      auto check = [this, axis] { m_most = std::max(m_most, TickCount(axis)); };
      QObject::connect(axis, &QValueAxis::rangeChanged, &m_context, check);
      QObject::connect(axis, &QValueAxis::tickIntervalChanged, &m_context, check);
      QObject::connect(axis, &QValueAxis::tickAnchorChanged, &m_context, check);
      QObject::connect(axis, &QValueAxis::tickTypeChanged, &m_context, check);
      QObject::connect(axis, &QValueAxis::tickCountChanged, &m_context, check);
    }
  }
  double Most() const { return m_most; }
  void Restart() { m_most = 0; }

 private:
  QObject m_context;
  double m_most = 0;
};

// Labels the chart's scene holds once the layout has run.
int LabelItems(ui::ChannelChart& chart) {
  QCoreApplication::processEvents();
  int labels = 0;
  for (QGraphicsItem* item : chart.scene()->items()) {
    if (dynamic_cast<QGraphicsTextItem*>(item) != nullptr) ++labels;
  }
  return labels;
}

// The values a log gives one channel, in shapes that stress the axes.
struct ValueShape {
  const char* name;
  std::size_t count;
  double base;
  double span;  // 0: constant
};

const ValueShape Shapes[] = {
    {"no beacon", 0, 0, 0},
    {"one record", 1, 4660, 0},
    {"two records", 2, 26.14, 0.5},
    {"61 narrow", 61, 110.97, 0.02},
    {"61 wide negative", 61, -40000, 90000},
    {"61 constant", 61, -12.5, 0},
    {"100000 wide", 100000, 0, 2147483647.5},
};

std::vector<double> Values(const ValueShape& shape) {
  std::vector<double> values(shape.count);
  for (std::size_t i = 0; i < shape.count; ++i) {
    values[i] = shape.base + shape.span * (0.5 + 0.5 * std::sin(static_cast<double>(i) * 0.37));
  }
  return values;
}

const int ChartedChannels[] = {2, 3, 10, 17, 25};

class ChartAxes : public ::testing::Test {
 protected:
  ChartAxes() {
    chart.resize(781, 273);
    chart.show();
    // As the window does: a click moves the selector, which moves the cursor.
    QObject::connect(&chart, &ui::ChannelChart::recordClicked, &chart,
                     [this](std::size_t record) { chart.SetCursor(record); });
  }
  void Show(const ValueShape& shape, int channel) {
    const ChannelInfo& info = Channel(channel);
    chart.ShowSeries(Values(shape), QString::fromUtf8(info.label.Unit.data(), qsizetype(info.label.Unit.size())),
                     info.display, '.');
  }
  // A rubber band over the middle of the plot, as a drag draws it.
  void Zoom() {
    const QRectF plot = chart.chart()->plotArea();
    chart.ZoomTo(QRectF(plot.left() + plot.width() * 0.4, plot.top() + plot.height() * 0.3, plot.width() * 0.1,
                        plot.height() * 0.2));
  }
  void ExpectReadable(const std::string& where) {
    EXPECT_LE(watch.Most(), MaxTicks) << where;
    EXPECT_LE(TickCount(chart.AxisX()), MaxTicks) << where;
    EXPECT_LE(TickCount(chart.AxisY()), MaxTicks) << where;
    EXPECT_GE(TickCount(chart.AxisX()), 1) << where;
    EXPECT_LE(LabelItems(chart), 2 * MaxTicks + 4) << where;
  }
  // The whole of the new values is in view and drawn.
  void ExpectShows(const std::vector<double>& values, const std::string& where) {
    ASSERT_EQ(chart.PointCount(), values.size()) << where;
    if (values.empty()) {
      EXPECT_EQ(chart.Lines().DrawnPoints().size(), 0) << where;
      return;
    }
    EXPECT_GT(chart.Lines().DrawnPoints().size(), 0) << where;
    EXPECT_LE(chart.Lines().DrawnPoints().size(), static_cast<int>(4 * chart.width())) << where;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    EXPECT_LE(chart.AxisY()->min(), *low) << where;
    EXPECT_GE(chart.AxisY()->max(), *high) << where;
    EXPECT_LE(chart.AxisX()->min(), 1) << where;
    EXPECT_GE(chart.AxisX()->max(), static_cast<double>(values.size())) << where;
  }

  ui::ChannelChart chart;
  AxisWatch watch{chart};
};

TEST_F(ChartAxes, EveryPairOfLogsKeepsTheTicksReadableAndShowsTheSecond) {
  for (const ValueShape& first : Shapes) {
    for (const ValueShape& second : Shapes) {
      for (const int channel : ChartedChannels) {
        for (const bool zoomed : {false, true}) {
          const std::string where = std::string(first.name) + " then " + second.name + ", channel " +
                                    std::to_string(channel) + (zoomed ? ", zoomed" : "");
          Show(first, channel);
          if (zoomed) Zoom();
          watch.Restart();
          Show(second, channel);
          ExpectReadable(where);
          ExpectShows(Values(second), where);
        }
      }
    }
  }
}

TEST_F(ChartAxes, AChannelClickAfterAZoomKeepsTheTicksReadable) {
  for (const ValueShape& shape : Shapes) {
    for (const int from : ChartedChannels) {
      Show(shape, from);
      Zoom();
      for (const int to : ChartedChannels) {
        watch.Restart();
        Show(Shapes[6], to);  // the channel clicked shows other values
        ExpectReadable(std::string(shape.name) + " zoomed on " + std::to_string(from) + ", then " + std::to_string(to));
      }
    }
  }
}

TEST_F(ChartAxes, LiveRecordsGrowTheViewUnlessZoomed) {
  Show(Shapes[6], 3);
  Show(Shapes[0], 17);
  watch.Restart();
  std::vector<double> added;
  for (int n = 0; n < 30; ++n) {
    added.push_back(n % 2 == 0 ? 1e6 * n : -0.01 * n);
    chart.AppendValue(added.back());
  }
  ExpectReadable("live records after a wide log");
  ExpectShows(added, "live records");

  Zoom();
  const double zoomedMax = chart.AxisX()->max();
  chart.AppendValue(5e9);
  EXPECT_TRUE(chart.IsZoomed());
  EXPECT_DOUBLE_EQ(chart.AxisX()->max(), zoomedMax);
  ExpectReadable("a live record while zoomed");
  chart.ResetZoom();
  EXPECT_GE(chart.AxisY()->max(), 5e9);
}

// A long random walk through everything a user and a live source do to the
// chart, the bound checked after every step.
TEST_F(ChartAxes, RandomSequencesOfOperationsKeepTheTicksReadable) {
  std::mt19937 random(20261214);
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int channel = 17;
  for (int step = 0; step < 600; ++step) {
    std::string what;
    switch (pick(9)) {
      case 0:
        what = Shapes[pick(std::size(Shapes))].name;
        Show(Shapes[pick(std::size(Shapes))], channel);
        break;
      case 1:
        channel = ChartedChannels[pick(std::size(ChartedChannels))];
        what = "channel " + std::to_string(channel);
        Show(Shapes[pick(std::size(Shapes))], channel);
        break;
      case 2:
        what = "zoom";
        Zoom();
        break;
      case 3:
        what = "reset";
        chart.ResetZoom();
        break;
      case 4:
        what = "live record";
        chart.AppendValue((pick(2) == 0 ? -1 : 1) * std::pow(10.0, pick(10)) * 1.37);
        break;
      case 5: {
        // The selector moves anywhere; a zoomed view pans to it.
        const std::size_t record = chart.PointCount() == 0 ? 0 : 1 + random() % chart.PointCount();
        what = "cursor to " + std::to_string(record);
        chart.SetCursor(record);
        break;
      }
      case 6: {
        const QRectF plot = chart.chart()->plotArea();
        const QPointF at(plot.left() + plot.width() * (pick(100) / 100.0), plot.top() + plot.height() / 2);
        const QPoint view = chart.mapFromScene(chart.chart()->mapToScene(at));
        what = "click";
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, view);
        break;
      }
      case 7: {
        // Another X axis: times with gaps, some unknown, or the record number.
        ui::XPlacement placement;
        const ValueShape& shape = Shapes[pick(std::size(Shapes))];
        const int form = pick(3);
        if (form > 0) {
          for (std::size_t i = 0; i < shape.count; ++i) {
            const double x = static_cast<double>(i) * 0.001 + (i > shape.count / 2 ? 3.5 : 0);
            placement.xs.push_back(form == 2 && i % 7 == 3 ? NAN : x);
          }
          placement.title = QStringLiteral("time");
        }
        what = "x axis " + std::to_string(form);
        chart.SetPlacement(std::move(placement));
        Show(shape, channel);
        break;
      }
      default:
        what = "no beacon";
        Show(Shapes[0], channel);
        break;
    }
    ExpectReadable("step " + std::to_string(step) + ": " + what);
    if (HasFailure()) return;
    watch.Restart();
  }
}

// The sequences users met, through the window's own Open.
class WindowChartAxes : public WindowTest {
 protected:
  std::string Generated(const std::string& name, std::uint64_t beacons) {
    genlog::GenOptions options;
    options.beacons = beacons;
    options.seed = beacons;
    Bytes log;
    genlog::GenerateLog(
        options, [&log](std::span<const std::uint8_t> chunk) { log.insert(log.end(), chunk.begin(), chunk.end()); });
    return MakeLog(name, log);
  }
  ui::ChannelChart* Chart() const { return Find<ui::ChannelChart>(QStringLiteral("MSChart1")); }
};

TEST_F(WindowChartAxes, SecondLogAfterAnyChannelAnswersWithReadableTicks) {
  const std::pair<std::string, std::size_t> logs[] = {
      {MakeLog("none.kss", OtherStation()), 0},
      {MakeLog("one.kss", Beacons({FirstBeacon()})), 1},
      {MakeLog("two.kss", Beacons({FirstBeacon(), SecondBeacon()})), 2},
      {Generated("pass61.kss", 61), 61},
      {Generated("long.kss", 100000), 100000},
  };
  for (const int channel : {17, 2, 3}) {
    for (const auto& first : logs) {
      for (const auto& [second, records] : logs) {
        const std::string where = first.first + " then " + second + ", channel " + std::to_string(channel);
        Open(first.first);
        Select(channel);
        AxisWatch watch(*Chart());
        Open(second);
        EXPECT_FALSE(window->IsLoading()) << where;
        EXPECT_LE(watch.Most(), MaxTicks) << where;
        EXPECT_LE(LabelItems(*Chart()), 2 * MaxTicks + 4) << where;
        EXPECT_EQ(Chart()->PointCount(), records) << where;
      }
    }
  }
}

}  // namespace
}  // namespace qelta::uitest
