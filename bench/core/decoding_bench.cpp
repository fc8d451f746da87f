// Decoding cost per beacon: the beacon check and all 39 conversions, on the
// frames of a generated log in turn. Time per iteration is time per beacon.

#include <benchmark/benchmark.h>

#include "bench_log.h"
#include "ingest/beacon_check.h"
#include "ingest/telemetry_decoder.h"

namespace qelta::bench {
namespace {

void BM_ClassifyAndDecode(benchmark::State& state) {
  const auto& frames = BenchBeaconFrames();
  TelemetryRecord record;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& frame = frames[i];
    if (ClassifyFrame(frame, FrameFault::None) == FrameVerdict::Beacon) DecodeTelemetry(frame, record);
    benchmark::DoNotOptimize(record);
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ClassifyAndDecode);

// The beacon check alone, to see its share.
void BM_ClassifyOnly(benchmark::State& state) {
  const auto& frames = BenchBeaconFrames();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ClassifyFrame(frames[i], FrameFault::None));
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ClassifyOnly);

}  // namespace
}  // namespace qelta::bench
