#include "archive/channel_trend.h"

#include <cmath>
#include <cstdint>

#include "archive/archive_types.h"
#include "archive/sql/sql_connection.h"
#include "ingest/telemetry_decoder.h"

namespace qelta::archive {
namespace {

std::vector<std::string> LogStations(SqlConnection& sql, std::size_t logs) {
  std::vector<std::string> stations(logs);
  auto read = sql.Prepare("SELECT id, station FROM logs WHERE station IS NOT NULL");
  while (read->Step()) {
    const std::int64_t id = read->Int(0);
    if (id > 0 && static_cast<std::size_t>(id) < logs) stations[static_cast<std::size_t>(id)] = read->Text(1);
  }
  return stations;
}

}  // namespace

TrendTable ReadTrends(Archive& archive, std::span<const int> channels) {
  TrendTable table;
  table.channels.assign(channels.begin(), channels.end());
  SqlConnection& sql = archive.Db();
  SqlTransactionScope snapshot(sql, SqlTransaction::Snapshot);  // one for the size and the rows
  // Room for every beacon: ids are distinct and from 1, so the largest is
  // at least the count, and finding it costs nothing where counting reads.
  // No huge-page hint: on a reader's fresh thread the kernel then compacts
  // memory at each first touch, a third again of the whole read.
  const auto count = static_cast<std::size_t>(sql.QueryInt("SELECT coalesce(max(id), 0) FROM beacons"));
  table.order.reserve(count);
  table.receivedMs.reserve(count);
  table.logId.reserve(count);
  table.satTime.reserve(count);
  table.values.resize(channels.size());
  for (auto& values : table.values) values.reserve(count);
  std::vector<ChannelDecoder> decoders;
  for (const int channel : channels) decoders.push_back(DecoderOf(channel));
  // The narrow beacons rather than their wide rows of values: a third of
  // the pages, and each channel asked for decoded from the bytes as the
  // values' writer decodes it, to the same doubles.
  auto rows = sql.Prepare("SELECT id, received_ms, sat_time, log_id, telemetry FROM beacons ORDER BY id");
  while (rows->Step()) {
    table.order.push_back(rows->Int(0));
    table.receivedMs.push_back(rows->IsNull(1) ? NoTime : rows->Int(1));
    table.satTime.push_back(rows->Real(2));
    table.logId.push_back(static_cast<std::int32_t>(rows->Int(3)));
    if (decoders.empty()) continue;
    const auto frame = TelemetryFrame(rows->Bytes(4));
    for (std::size_t c = 0; c < decoders.size(); ++c) table.values[c].push_back(decoders[c](frame) + 0.0);
  }
  rows->Reset();
  table.logPaths = archive.LogPaths();
  table.logStations = LogStations(sql, table.logPaths.size());
  snapshot.Commit();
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

}  // namespace qelta::archive
