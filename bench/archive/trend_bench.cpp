// The archive read back for a trends chart, and opened: archives of 100,000
// and 1,000,000 beacons are built once from generated logs (a few seconds
// before the first benchmark), in a temporary folder removed at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "archive/archive.h"
#include "bench_folder.h"
#include "archive/channel_trend.h"
#include "log_generator.h"
#include "series/range_summary.h"
#include "series/series.h"
#include "series/thinning.h"

namespace qelta::bench {
namespace {

namespace fs = std::filesystem;

const BenchFolder& Folder() {
  static const BenchFolder folder("qelta-archive-bench");
  return folder;
}

// The archive of a generated log of that many beacons, made once.
std::string ArchiveOf(std::uint64_t beacons) {
  const std::string name = "archive" + std::to_string(beacons) + ".sqlite";
  const std::string path = Folder().File(name);
  if (fs::exists(path)) return path;
  const std::string log = Folder().File("log" + std::to_string(beacons) + ".kss");
  {
    std::ofstream out(log, std::ios::binary);
    genlog::GenerateLog({.beacons = beacons, .othersRatio = 0.2, .seed = 7}, [&](std::span<const std::uint8_t> chunk) {
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    });
  }
  archive::Archive(path).AddLog(log);
  fs::remove(log);
  return path;
}

constexpr int ChartColumns = 800;

// Opening an archive of a year of a busy station: for writing, with the
// whole-file check, and for reading.
void BM_OpenArchive100k(benchmark::State& state) {
  const std::string path = ArchiveOf(100'000);
  const auto access = state.range(0) == 0 ? archive::ArchiveAccess::ReadWrite : archive::ArchiveAccess::Read;
  for (auto _ : state) {
    archive::Archive archive(path, access);
    benchmark::DoNotOptimize(&archive.Db());
  }
  state.counters["bytes/beacon"] = static_cast<double>(fs::file_size(path)) / 100'000;
  state.SetLabel(state.range(0) == 0 ? "for writing" : "for reading");
}
BENCHMARK(BM_OpenArchive100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenArchiveForWriting1M(benchmark::State& state) {
  const std::string path = ArchiveOf(1'000'000);
  for (auto _ : state) {
    archive::Archive archive(path);
    benchmark::DoNotOptimize(&archive.Db());
  }
}
BENCHMARK(BM_OpenArchiveForWriting1M)->Unit(benchmark::kMillisecond)->UseRealTime();

// First showing of a channel: open the archive, read and decode every
// beacon, sort by satellite time, thin to the chart's columns.
void BM_ChannelTrendFirstTime1M(benchmark::State& state) {
  const std::string path = ArchiveOf(1'000'000);
  const int channels[] = {12};
  std::size_t points = 0;
  for (auto _ : state) {
    archive::Archive archive(path, archive::ArchiveAccess::Read);
    const auto table = archive::ReadTrends(archive, channels);
    const auto xs = archive::AxisValues(table, archive::TrendAxis::SatelliteTime);
    const auto order = series::OrderByX(xs);
    const series::SeriesView view{xs, table.values[0], order};
    points = series::ThinToColumns(view, view.XAt(0), view.XAt(view.Size() - 1), ChartColumns).points.size();
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["bytes/beacon"] = static_cast<double>(fs::file_size(path)) / 1'000'000;
}
BENCHMARK(BM_ChannelTrendFirstTime1M)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shown again (a zoom, a pan): the table is read, only thinning is left.
void BM_ChannelTrendAgain1M(benchmark::State& state) {
  archive::Archive archive(ArchiveOf(1'000'000));
  const int channels[] = {12};
  const auto table = archive::ReadTrends(archive, channels);
  const auto xs = archive::AxisValues(table, archive::TrendAxis::SatelliteTime);
  const auto order = series::OrderByX(xs);
  const series::SeriesView view{xs, table.values[0], order};
  const double x0 = view.XAt(0), x1 = view.XAt(view.Size() - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(series::ThinToColumns(view, x0, x1, ChartColumns));
    benchmark::DoNotOptimize(series::SummariseBetween(view, x0, x1));
  }
}
BENCHMARK(BM_ChannelTrendAgain1M)->Unit(benchmark::kMillisecond);

// The two halves of a first showing: SQLite's reading alone, and reading
// with decoding (overlapped on a second core).
void BM_ReadArchiveOnly1M(benchmark::State& state) {
  archive::Archive archive(ArchiveOf(1'000'000));
  for (auto _ : state) benchmark::DoNotOptimize(archive::ReadTrends(archive, {}));
}
BENCHMARK(BM_ReadArchiveOnly1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAndDecodeChannel1M(benchmark::State& state) {
  archive::Archive archive(ArchiveOf(1'000'000));
  const int channels[] = {12};
  for (auto _ : state) benchmark::DoNotOptimize(archive::ReadTrends(archive, channels));
}
BENCHMARK(BM_ReadAndDecodeChannel1M)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qelta::bench
