// What letting the window answer during a load costs: a whole load of a
// long log without yielding, with events processed after every frame, and
// with the window's EventYield (events every 20 ms, the clock read every
// 16 frames).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "ingest/log_loader.h"
#include "log_generator.h"
#include "ui/main/event_yield.h"
#include "ui/common/qt_text.h"

namespace qelta::bench {
namespace {

constexpr std::uint64_t LogBeacons = 100000;

// A log of LogBeacons beacons and as many other frames, written once.
const std::string& LongLogPath() {
  static QTemporaryDir dir;
  static const std::string path = [] {
    const std::string p = ui::ToPathString(dir.filePath(QStringLiteral("long.kss")));
    std::FILE* file = std::fopen(p.c_str(), "wb");
    genlog::GenerateLog(
        {.beacons = LogBeacons, .othersRatio = 1.0, .seed = 3},
        [file](std::span<const std::uint8_t> chunk) { std::fwrite(chunk.data(), 1, chunk.size(), file); });
    std::fclose(file);
    return p;
  }();
  return path;
}

void BM_ProcessEventsIdle(benchmark::State& state) {
  for (auto _ : state) QCoreApplication::processEvents();
}
BENCHMARK(BM_ProcessEventsIdle);

void RunLoad(benchmark::State& state, const std::function<void()>& afterFrame) {
  const std::string& path = LongLogPath();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    LoadHooks hooks;
    hooks.afterFrame = afterFrame;
    frames = LoadLog(path, hooks).framesRead;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadNoYield(benchmark::State& state) { RunLoad(state, {}); }
BENCHMARK(BM_LoadNoYield)->Unit(benchmark::kMillisecond);

void BM_LoadYieldEveryFrame(benchmark::State& state) {
  RunLoad(state, [] { QCoreApplication::processEvents(); });
}
BENCHMARK(BM_LoadYieldEveryFrame)->Unit(benchmark::kMillisecond);

void BM_LoadEventYield(benchmark::State& state) {
  ui::EventYield yield;
  RunLoad(state, [&yield] { yield.AfterFrame(); });
  state.counters["yields/load"] =
      benchmark::Counter(static_cast<double>(yield.Yields()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadEventYield)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelta::bench
