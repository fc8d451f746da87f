// The fixed form per value, over the values a CSV of generated passes
// actually holds: counters up to 2^31, temperatures, currents, small sensor
// readings near zero. std::to_chars runs on the same values as a yardstick
// (it rounds exact ties to even, so it is no substitute, only a reference).

#include <benchmark/benchmark.h>

#include <charconv>
#include <vector>

#include "bench_log.h"
#include "format/fixed_form.h"

namespace qelta::bench {
namespace {

const std::vector<double>& CsvValues() {
  static const std::vector<double> values = [] {
    std::vector<double> out;
    for (const auto& record : BenchRecords()) out.insert(out.end(), record.Value.begin(), record.Value.end());
    return out;
  }();
  return values;
}

void BM_WriteFixed(benchmark::State& state) {
  const auto& values = CsvValues();
  char buffer[MaxFixedLength];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteFixed(values[i], '.', buffer));
    benchmark::ClobberMemory();
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_WriteFixed);

void BM_ToCharsFixed2Reference(benchmark::State& state) {
  const auto& values = CsvValues();
  char buffer[MaxFixedLength];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, values[i], std::chars_format::fixed, 2));
    benchmark::ClobberMemory();
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ToCharsFixed2Reference);

}  // namespace
}  // namespace qelta::bench
