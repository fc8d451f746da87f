#include "archive/channel_trend.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <numeric>

#include "archive/sql/sql_connection.h"
#include "format/column_name.h"
#include "model/channel_catalogue.h"

namespace qelta::archive {
namespace {

// Room for a whole archive's column, asked to be backed by huge pages
// where the system lends them: fresh memory for a million beacons is
// otherwise thousands of page faults, which cost more than the reading.
template <typename T>
void ReserveColumn(std::vector<T>& column, std::size_t count) {
  column.reserve(count);
  constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(column.data()) + HugePage - 1) & ~(HugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(column.data()) + count * sizeof(T)) & ~(HugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint only
}

std::string TrendQuery(std::span<const int> channels) {
  std::string query = "SELECT beacon_id, received_ms, sat_time";
  for (const int channel : channels) query += ", " + ColumnName(Channel(channel).label.Name);
  return query + " FROM beacon_values ORDER BY beacon_id";
}

// Each beacon's first file, from a second pass in the same id order: two
// passes straight through cost a third of looking each beacon up.
void ReadFirstLogs(SqlConnection& sql, TrendTable& table) {
  table.logId.assign(table.order.size(), 0);
  auto rows = sql.Prepare("SELECT id, log_id FROM beacons ORDER BY id");
  std::size_t i = 0;
  while (rows->Step() && i < table.order.size()) {
    const std::int64_t id = rows->Int(0);
    while (i < table.order.size() && table.order[i] < id) ++i;
    if (i < table.order.size() && table.order[i] == id) table.logId[i++] = static_cast<std::int32_t>(rows->Int(1));
  }
  rows->Reset();
}

}  // namespace

TrendTable ReadTrends(Archive& archive, std::span<const int> channels) {
  TrendTable table;
  table.channels.assign(channels.begin(), channels.end());
  SqlConnection& sql = archive.Db();
  SqlTransactionScope snapshot(sql, SqlTransaction::Snapshot);  // one for the count and the rows
  // Counted through the beacons' small time index rather than the wide rows.
  const auto count = static_cast<std::size_t>(sql.QueryInt("SELECT count(*) FROM beacons"));
  ReserveColumn(table.order, count);
  ReserveColumn(table.receivedMs, count);
  ReserveColumn(table.logId, count);
  ReserveColumn(table.satTime, count);
  table.values.resize(channels.size());
  for (auto& values : table.values) ReserveColumn(values, count);
  auto rows = sql.Prepare(TrendQuery(channels));
  while (rows->Step()) {
    table.order.push_back(rows->Int(0));
    table.receivedMs.push_back(rows->IsNull(1) ? NoTime : rows->Int(1));
    table.satTime.push_back(rows->Real(2));
    for (std::size_t c = 0; c < channels.size(); ++c) table.values[c].push_back(rows->Real(static_cast<int>(c) + 3));
  }
  rows->Reset();
  ReadFirstLogs(sql, table);
  table.logPaths = archive.LogPaths();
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
