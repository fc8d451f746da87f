// Framing throughput: KISS frames out of a log already in memory, so the
// figure is the reader's own cost, with no file system in it.

#include <benchmark/benchmark.h>

#include "bench_log.h"
#include "ingest/kiss_reader.h"
#include "ingest/log_loader.h"

namespace qelta::bench {
namespace {

void BM_KissFraming(benchmark::State& state) {
  const auto log = BenchLog();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    MemoryByteSource source(log);
    KissReader reader(source);
    while (reader.ReadKissFrame() != FrameOutcome::EndOfInput) ++frames;
    benchmark::DoNotOptimize(reader.Buffer());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KissFraming)->Unit(benchmark::kMillisecond);

// The whole ingest path without output: framing, beacon check and decoding.
void BM_LoadLogInMemory(benchmark::State& state) {
  const auto log = BenchLog();
  std::uint64_t beacons = 0;
  double sink = 0.0;
  LoadHooks hooks;
  hooks.onBeacon = [&sink](const TelemetryRecord& r) { sink += r.Value[17]; };
  for (auto _ : state) {
    MemoryByteSource source(log);
    beacons += LoadLog(source, hooks).beacons;
  }
  benchmark::DoNotOptimize(sink);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
  state.counters["beacons"] = benchmark::Counter(static_cast<double>(beacons), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadLogInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qelta::bench
