// The chart with long series: what selecting a channel costs (new series,
// thinned to the plot's columns), with and without drawing it, against
// handing Qt Charts every point.

#include <benchmark/benchmark.h>

#include <QChart>
#include <QLineSeries>
#include <QPixmap>
#include <cmath>
#include <vector>

#include "ui/chart/channel_chart.h"

namespace qelta::bench {
namespace {

// MSChart1's size at 96 dpi.
constexpr int ChartWidth = 777;
constexpr int ChartHeight = 273;

std::vector<double> Values(std::size_t count) {
  std::vector<double> values(count);
  for (std::size_t i = 0; i < count; ++i)
    values[i] = 110 * std::sin(static_cast<double>(i) * 1e-3) + std::fmod(i * 7.3, 5.0);
  return values;
}

void BM_ShowSeries(benchmark::State& state) {
  const std::vector<double> values = Values(static_cast<std::size_t>(state.range(0)));
  ui::ChannelChart chart;
  chart.resize(ChartWidth, ChartHeight);
  for (auto _ : state) {
    chart.ShowSeries(values, QStringLiteral("mA"), DisplayKind::Fixed, '.');
    benchmark::DoNotOptimize(chart.Series()->count());
  }
  state.counters["points drawn"] = chart.Series()->count();
}
BENCHMARK(BM_ShowSeries)->Arg(500)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ShowSeriesAndDraw(benchmark::State& state) {
  const std::vector<double> values = Values(static_cast<std::size_t>(state.range(0)));
  ui::ChannelChart chart;
  chart.resize(ChartWidth, ChartHeight);
  for (auto _ : state) {
    chart.ShowSeries(values, QStringLiteral("mA"), DisplayKind::Fixed, '.');
    benchmark::DoNotOptimize(chart.grab());
  }
}
BENCHMARK(BM_ShowSeriesAndDraw)->Arg(500)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// For comparison: every point handed to Qt Charts, no thinning.
void BM_ReplaceAllPointsAndDraw(benchmark::State& state) {
  const std::vector<double> values = Values(static_cast<std::size_t>(state.range(0)));
  QList<QPointF> points;
  for (std::size_t i = 0; i < values.size(); ++i) points.append(QPointF(double(i + 1), values[i]));
  ui::ChannelChart chart;
  chart.resize(ChartWidth, ChartHeight);
  chart.ShowSeries(values, QStringLiteral("mA"), DisplayKind::Fixed, '.');
  for (auto _ : state) {
    chart.Series()->replace(points);
    benchmark::DoNotOptimize(chart.grab());
  }
}
BENCHMARK(BM_ReplaceAllPointsAndDraw)->Arg(100000)->Unit(benchmark::kMillisecond);

// A rubber-band zoom into a tenth of the records and back.
void BM_ZoomAndReset(benchmark::State& state) {
  const std::vector<double> values = Values(static_cast<std::size_t>(state.range(0)));
  ui::ChannelChart chart;
  chart.resize(ChartWidth, ChartHeight);
  chart.ShowSeries(values, QStringLiteral("mA"), DisplayKind::Fixed, '.');
  const QRectF plot = chart.chart()->plotArea();
  for (auto _ : state) {
    chart.chart()->zoomIn(QRectF(plot.left() + plot.width() * 0.45, plot.top(), plot.width() * 0.1, plot.height()));
    chart.ResetZoom();
  }
}
BENCHMARK(BM_ZoomAndReset)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelta::bench
