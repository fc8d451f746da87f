// The Trends window over an archive of 1,000,000 beacons (built once from a
// generated log, a few seconds before the first benchmark, in a temporary
// folder removed at the end): the first draw of a channel, which reads and
// decodes the whole archive on the window's reader thread, and a redraw
// after a zoom.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QEventLoop>
#include <QLineSeries>
#include <QPixmap>
#include <filesystem>
#include <fstream>

#include "archive/archive.h"
#include "bench_folder.h"
#include "log_generator.h"
#include "ui/trends/trends_window.h"

namespace qelta::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t Beacons = 1'000'000;

const std::string& LongArchive() {
  static const BenchFolder folder("qelta-trends-bench");
  static const std::string path = [] {
    const std::string archivePath = folder.File("archive.sqlite");
    const std::string log = folder.File("long.kss");
    {
      std::ofstream out(log, std::ios::binary);
      genlog::GenerateLog(
          {.beacons = Beacons, .othersRatio = 0.2, .seed = 7}, [&](std::span<const std::uint8_t> chunk) {
            out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
          });
    }
    archive::Archive(archivePath).AddLog(log);
    fs::remove(log);
    return archivePath;
  }();
  return path;
}

ui::TrendsSeams Seams() {
  ui::TrendsSeams seams;
  seams.archivePath = QString::fromStdString(LongArchive());
  return seams;
}

// Until the window's first read is on its chart (the read runs on the
// window's reader thread; its result comes back through the event loop).
void WaitForShown(ui::TrendsWindow& window) {
  QEventLoop loop;
  QObject::connect(&window, &ui::TrendsWindow::shown, &loop, &QEventLoop::quit);
  if (window.Reading()) loop.exec();
}

// View > Trends...: the window made, the archive read, channel 17 thinned
// and drawn once.
void BM_TrendsFirstDraw1M(benchmark::State& state) {
  const ui::TrendsSeams seams = Seams();
  for (auto _ : state) {
    ui::TrendsWindow window(seams);
    window.resize(1000, 640);
    window.show();
    WaitForShown(window);
    benchmark::DoNotOptimize(window.grab());
    state.counters["points drawn"] = static_cast<double>(window.Chart()->Lines(0).Drawn().size());
    state.counters["lines"] = static_cast<double>(window.Chart()->Lines(0).LinesShown());
  }
}
BENCHMARK(BM_TrendsFirstDraw1M)->Unit(benchmark::kMillisecond);

// A zoom on the window on view: thin the range again, redraw.
void BM_TrendsRedraw1M(benchmark::State& state) {
  ui::TrendsWindow window(Seams());
  window.resize(1000, 640);
  window.show();
  WaitForShown(window);
  window.grab();
  bool in = true;
  for (auto _ : state) {
    const ui::AxisRange x = window.Chart()->VisibleX();
    window.Chart()->ZoomX(in ? 0.5 : 2.0, (x.min + x.max) / 2);
    in = !in;
    benchmark::DoNotOptimize(window.grab());
  }
}
BENCHMARK(BM_TrendsRedraw1M)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelta::bench
