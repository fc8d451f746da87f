#include "archive/channel_trend.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "archive/beacon_blocks.h"
#include "ingest/telemetry_decoder.h"

namespace qelta::archive {
namespace {

// The first position in sorted whose x is not below x.
std::size_t LowerBound(std::span<const double> xs, std::span<const std::uint32_t> sorted, double x) {
  return static_cast<std::size_t>(
      std::partition_point(sorted.begin(), sorted.end(), [&](std::uint32_t i) { return xs[i] < x; }) - sorted.begin());
}

std::size_t UpperBound(std::span<const double> xs, std::span<const std::uint32_t> sorted, double x) {
  return static_cast<std::size_t>(
      std::partition_point(sorted.begin(), sorted.end(), [&](std::uint32_t i) { return xs[i] <= x; }) - sorted.begin());
}

}  // namespace

namespace {

constexpr int SatTimeChannel = 3;

// Satellite time and the channels asked for, one channel at a time over the
// run, so each beacon's bytes are converted only for what is charted.
void DecodeRun(const BeaconColumns& run, std::size_t first, std::span<const int> channels, TrendTable& table) {
  auto decodeInto = [&](ChannelDecoder decode, std::vector<double>& out) {
    for (std::size_t b = 0; b < run.count; ++b) out[first + b] = decode(TelemetryFrame(run.Telemetry(b)));
  };
  decodeInto(DecoderOf(SatTimeChannel), table.satTime);
  for (std::size_t c = 0; c < channels.size(); ++c) decodeInto(DecoderOf(channels[c]), table.values[c]);
}

}  // namespace

// The blocks come straight from SQLite's pages and are decoded where they
// lie: no copy, no second thread to hand them to.
TrendTable ReadTrends(Archive& archive, std::span<const int> channels) {
  TrendTable table;
  table.channels.assign(channels.begin(), channels.end());
  Database& db = archive.Db();
  db.Execute("BEGIN");  // one snapshot for the count and the rows
  try {
    const auto count = static_cast<std::size_t>(LastBeaconId(db));
    table.order.reserve(count);
    table.receivedMs.reserve(count);
    table.logId.reserve(count);
    table.satTime.resize(count);
    table.values.resize(channels.size());
    for (auto& values : table.values) values.resize(count);
    ReadBeaconColumns(db, [&](const BeaconColumns& run) {
      DecodeRun(run, table.order.size(), channels, table);
      for (std::size_t i = 0; i < run.count; ++i) {
        table.order.push_back(run.first + static_cast<std::int64_t>(i));
        table.receivedMs.push_back(run.ReceivedMs(i));
        table.logId.push_back(run.LogId(i));
      }
    });
    table.satTime.resize(table.order.size());
    for (auto& values : table.values) values.resize(table.order.size());
    table.logPaths = archive.LogPaths();
  } catch (...) {
    db.Execute("COMMIT");
    throw;
  }
  db.Execute("COMMIT");
  return table;
}

std::vector<double> AxisValues(const TrendTable& table, TrendAxis axis) {
  std::vector<double> xs(table.Size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    switch (axis) {
      case TrendAxis::ReceptionTime:
        xs[i] = table.receivedMs[i] == NoTime ? std::nan("") : static_cast<double>(table.receivedMs[i]);
        break;
      case TrendAxis::SatelliteTime:
        xs[i] = table.satTime[i];
        break;
      case TrendAxis::ArchiveOrder:
        xs[i] = static_cast<double>(table.order[i]);
        break;
    }
  }
  return xs;
}

std::vector<std::uint32_t> SortedByX(std::span<const double> xs) {
  std::vector<std::uint32_t> sorted;
  sorted.reserve(xs.size());
  bool inOrder = true;
  for (std::uint32_t i = 0; i < xs.size(); ++i) {
    if (std::isnan(xs[i])) continue;
    if (!sorted.empty() && xs[i] < xs[sorted.back()]) inOrder = false;
    sorted.push_back(i);
  }
  if (!inOrder) std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return xs[a] < xs[b]; });
  return sorted;
}

std::vector<TrendPoint> ThinForChart(std::span<const double> xs, std::span<const double> ys,
                                     std::span<const std::uint32_t> sorted, double x0, double x1, int columns) {
  std::vector<TrendPoint> points;
  const std::size_t begin = LowerBound(xs, sorted, x0), end = UpperBound(xs, sorted, x1);
  if (begin >= end || columns < 1) return points;
  // Few enough points: all of them.
  if (end - begin <= 4 * static_cast<std::size_t>(columns)) {
    for (std::size_t k = begin; k < end; ++k) points.push_back({xs[sorted[k]], ys[sorted[k]], sorted[k]});
    return points;
  }
  const double width = x1 > x0 ? (x1 - x0) / columns : 1.0;
  std::size_t k = begin;
  while (k < end) {
    const auto column = static_cast<long long>(std::floor((xs[sorted[k]] - x0) / width));
    std::size_t first = k, low = k, high = k, last = k;
    for (++k; k < end && static_cast<long long>(std::floor((xs[sorted[k]] - x0) / width)) == column; ++k) {
      if (ys[sorted[k]] < ys[sorted[low]]) low = k;
      if (ys[sorted[k]] > ys[sorted[high]]) high = k;
      last = k;
    }
    // The four in x order, each once.
    std::size_t picks[] = {first, low, high, last};
    std::sort(std::begin(picks), std::end(picks));
    for (std::size_t p = 0; p < 4; ++p) {
      if (p > 0 && picks[p] == picks[p - 1]) continue;
      points.push_back({xs[sorted[picks[p]]], ys[sorted[picks[p]]], sorted[picks[p]]});
    }
  }
  return points;
}

RangeSummary SummariseRange(std::span<const double> xs, std::span<const double> ys,
                            std::span<const std::uint32_t> sorted, double x0, double x1) {
  RangeSummary summary;
  const std::size_t begin = LowerBound(xs, sorted, x0), end = UpperBound(xs, sorted, x1);
  if (begin >= end) return summary;
  double sum = 0;
  summary.min = summary.max = ys[sorted[begin]];
  for (std::size_t k = begin; k < end; ++k) {
    const double y = ys[sorted[k]];
    summary.min = std::min(summary.min, y);
    summary.max = std::max(summary.max, y);
    sum += y;
  }
  summary.count = end - begin;
  summary.mean = sum / static_cast<double>(summary.count);
  return summary;
}

}  // namespace qelta::archive
