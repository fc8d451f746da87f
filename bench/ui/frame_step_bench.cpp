// Stepping frames in the window on a 1,000,000-record log: the selector
// moves, the boxes show the record, the chart's cursor follows (panning a
// zoomed view when the record leaves it) and the window repaints. One step
// must fit in one frame of the display (16 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QValueAxis>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "ui/chart/channel_chart.h"
#include "ui/main/main_window.h"
#include "ui/panels/frame_selector.h"

namespace qelta::bench {
namespace {

constexpr std::size_t Records = 1000000;

RecordStore LongStore() {
  RecordStore store;
  store.Reserve(Records);
  TelemetryRecord record{};
  for (std::size_t i = 0; i < Records; ++i) {
    const double t = static_cast<double>(i);
    for (int ch = 0; ch < ChannelCount; ++ch) record.Value[static_cast<std::size_t>(ch)] = std::fmod(t * (ch + 1), 251);
    record.Value[3] = t * 60;
    record.Value[17] = 110 * std::sin(t * 1e-3) + std::fmod(t * 7.3, 5.0);
    store.Add(record);
  }
  return store;
}

// One shown window holding the long log, made once for all runs.
struct SteppingWindow {
  SteppingWindow() {
    ui::WindowSeams seams;
    seams.quit = [] {};
    seams.settingsFile = settings.filePath(QStringLiteral("settings.ini"));
    window = std::make_unique<ui::MainWindow>(seams);
    window->show();
    window->ShowRecords(LongStore());
    // As after a load: channel 17 charted.
    window->findChild<QRadioButton*>(QStringLiteral("Option1_17"))->click();
    QCoreApplication::processEvents();
    selector = window->findChild<ui::FrameSelector*>();
    chart = window->findChild<ui::ChannelChart*>();
    if (chart->PointCount() != Records) std::abort();
  }
  QTemporaryDir settings;
  std::unique_ptr<ui::MainWindow> window;
  ui::FrameSelector* selector = nullptr;
  ui::ChannelChart* chart = nullptr;
};

SteppingWindow& Window() {
  static SteppingWindow window;
  return window;
}

// Arg 0: whole log in view, one record a step. Arg 1: zoomed to 2,000
// records, one record a step (the cursor moves inside the view). Arg 2:
// zoomed, 5,000 records a step (every step pans the view).
void BM_StepFrame(benchmark::State& state) {
  SteppingWindow& w = Window();
  w.chart->ResetZoom();
  w.selector->MoveTo(1);
  const int mode = static_cast<int>(state.range(0));
  if (mode > 0) w.chart->AxisX()->setRange(1, 2001);
  const int stride = mode == 2 ? 5000 : 1;
  int position = 1;
  for (auto _ : state) {
    position += stride;
    if (position > static_cast<int>(Records)) position = 1;
    w.selector->MoveTo(position);
    QCoreApplication::processEvents();  // the repaint the step asked for
    w.window->repaint();
  }
  state.counters["zoomed"] = w.chart->IsZoomed();
}
BENCHMARK(BM_StepFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The hover's search for the point nearest the mouse over the whole log in
// view: some 30,000 records lie within its reach.
void BM_HoverNearestPoint(benchmark::State& state) {
  SteppingWindow& w = Window();
  w.chart->ResetZoom();
  const QRectF plot = w.chart->chart()->plotArea();
  const QPoint middle = w.chart->mapFromScene(w.chart->chart()->mapToScene(plot.center()));
  for (auto _ : state) benchmark::DoNotOptimize(w.chart->HoverRecordAt(middle));
}
BENCHMARK(BM_HoverNearestPoint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelta::bench
