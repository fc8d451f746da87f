// Thinning a million points to a chart's width and finding the gaps in a
// million reception times: both run on every zoom or new series.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "series/gaps.h"
#include "series/pass_bands.h"
#include "series/thinning.h"

namespace {

using namespace qelta::series;

constexpr std::size_t Points = 1'000'000;
constexpr int Columns = 800;

// Reception times in seconds as passes give them: a beacon every ten
// seconds or so, now and then one lost, about sixty a pass, ninety
// minutes between passes; values wandering with spikes.
struct Passes {
  std::vector<double> times, values;

  Passes() : times(Points), values(Points) {
    std::mt19937_64 random(14);
    std::uniform_real_distribution<double> unit(0, 1);
    double t = 0, level = 0;
    for (std::size_t i = 0; i < Points; ++i) {
      if (i % 60 == 0) t += 5400;
      t += unit(random) < 0.1 ? 20 : 9 + 2 * unit(random);
      level += unit(random) - 0.5;
      times[i] = t;
      values[i] = unit(random) < 0.001 ? level + 40 : level;
    }
  }
};

const Passes& Data() {
  static const Passes passes;
  return passes;
}

void BM_ThinSorted(benchmark::State& state) {
  const Passes& d = Data();
  const SeriesView view{d.times, d.values, {}};
  const std::vector<std::size_t> breaks = FindBreaks(view, AxisKind::Time);
  for (auto _ : state) {
    ThinnedLines lines = ThinToColumns(view, d.times.front(), d.times.back(), Columns, breaks);
    benchmark::DoNotOptimize(lines.points.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Points));
}
BENCHMARK(BM_ThinSorted)->Unit(benchmark::kMillisecond);

// Through an order that is a true permutation: every point read from a
// random place, the worst a chart placed on another axis can ask.
void BM_ThinThroughShuffledOrder(benchmark::State& state) {
  const Passes& d = Data();
  std::vector<std::uint32_t> shuffle(Points);
  std::iota(shuffle.begin(), shuffle.end(), 0u);
  std::shuffle(shuffle.begin(), shuffle.end(), std::mt19937_64(7));
  std::vector<double> xs(Points), ys(Points);
  for (std::size_t i = 0; i < Points; ++i) {
    xs[shuffle[i]] = d.times[i];
    ys[shuffle[i]] = d.values[i];
  }
  const std::vector<std::uint32_t> order = OrderByX(xs);
  const SeriesView view{xs, ys, order};
  for (auto _ : state) {
    ThinnedLines lines = ThinToColumns(view, d.times.front(), d.times.back(), Columns);
    benchmark::DoNotOptimize(lines.points.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Points));
}
BENCHMARK(BM_ThinThroughShuffledOrder)->Unit(benchmark::kMillisecond);

// Zoomed out over the whole million: each pass summed up, the passes merged
// to the chart's columns, the band's runs found.
void BM_PassBands(benchmark::State& state) {
  const Passes& d = Data();
  const SeriesView view{d.times, d.values, {}};
  const std::vector<std::size_t> breaks = FindBreaks(view, AxisKind::Time);
  std::size_t bands = 0;
  for (auto _ : state) {
    const std::vector<PassBand> passes = SummarisePasses(view, breaks, d.times.front(), d.times.back());
    const std::vector<PassBand> merged = MergeByColumn(passes, d.times.front(), d.times.back(), Columns);
    benchmark::DoNotOptimize(BandBreaks(merged, d.times.front(), d.times.back(), Columns).data());
    bands = merged.size();
  }
  state.counters["bands"] = static_cast<double>(bands);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Points));
}
BENCHMARK(BM_PassBands)->Unit(benchmark::kMillisecond);

void BM_FindBreaksInPasses(benchmark::State& state) {
  const Passes& d = Data();
  const SeriesView view{d.times, d.values, {}};
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<std::size_t> breaks = FindBreaks(view, AxisKind::Time);
    found = breaks.size();
    benchmark::DoNotOptimize(breaks.data());
  }
  state.counters["breaks"] = static_cast<double>(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Points));
}
BENCHMARK(BM_FindBreaksInPasses)->Unit(benchmark::kMillisecond);

// Spacings drawn at random (exponential): many spacings need the exact
// medians, the slow road of the gap rule.
void BM_FindBreaksInRandomTimes(benchmark::State& state) {
  std::mt19937_64 random(21);
  std::exponential_distribution<double> spacing(0.1);
  std::vector<double> times(Points), values(Points, 0);
  double t = 0;
  for (double& x : times) x = t += spacing(random);
  const SeriesView view{times, values, {}};
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<std::size_t> breaks = FindBreaks(view, AxisKind::Time);
    found = breaks.size();
    benchmark::DoNotOptimize(breaks.data());
  }
  state.counters["breaks"] = static_cast<double>(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Points));
}
BENCHMARK(BM_FindBreaksInRandomTimes)->Unit(benchmark::kMillisecond);

}  // namespace
