#include "archive/reception_batch.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "archive/archive_schema.h"
#include "archive/beacon_values.h"
#include "archive/sql/sql_connection.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

std::string_view AsText(const std::array<std::uint8_t, TelemetrySize>& telemetry) {
  return {reinterpret_cast<const char*>(telemetry.data()), telemetry.size()};
}

}  // namespace

void ReceptionBatch::Add(const Reception& reception) {
  if (reception.frame.size() < TelemetryOffset + TelemetrySize) {
    throw QeltaError("a beacon's frame is shorter than its telemetry");
  }
  Held& held = m_held.emplace_back();
  std::copy_n(reception.frame.begin() + TelemetryOffset, TelemetrySize, held.telemetry.begin());
  held.satTime = reception.satTime;
  held.position = reception.position;
  held.receivedMs = reception.receivedMs;
  held.station = reception.station;
}

// Each reception in order, and on the first of the same bytes the
// earliest time any of them has in the batch: what a new beacon starts
// with, or what an archived one may take.
void ReceptionBatch::Stage(SqlConnection& sql) const {
  const SqlDialect& d = sql.Dialect();
  sql.Execute("CREATE TEMPORARY TABLE IF NOT EXISTS staged_receptions (seq " + KeyColumn(sql) + ", telemetry " +
              std::string(d.bytesType) + " NOT NULL, sat_time " + std::string(d.doubleType) +
              " NOT NULL, position BIGINT NOT NULL, at_ms BIGINT, is_first INTEGER NOT NULL,"
              " first_ms BIGINT, station TEXT)");
  sql.Execute("DELETE FROM staged_receptions");

  std::unordered_map<std::string_view, std::size_t> firstOf;
  firstOf.reserve(m_held.size());
  std::vector<std::optional<std::int64_t>> earliest(m_held.size());
  for (std::size_t i = 0; i < m_held.size(); ++i) {
    const std::size_t first = firstOf.try_emplace(AsText(m_held[i].telemetry), i).first->second;
    const auto& ms = m_held[i].receivedMs;
    if (ms && (!earliest[first] || *ms < *earliest[first])) earliest[first] = ms;
  }

  const std::string_view columns[] = {"seq",   "telemetry", "sat_time", "position",
                                      "at_ms", "is_first",  "first_ms", "station"};
  auto rows = sql.WriteRows("staged_receptions", columns);
  for (std::size_t i = 0; i < m_held.size(); ++i) {
    const Held& h = m_held[i];
    const bool first = firstOf.at(AsText(h.telemetry)) == i;
    rows->Add(static_cast<std::int64_t>(i)).Add(std::span<const std::uint8_t>(h.telemetry)).Add(h.satTime);
    rows->Add(static_cast<std::int64_t>(h.position)).Add(h.receivedMs);
    rows->Add(std::int64_t{first ? 1 : 0}).Add(earliest[i]);
    if (h.station.empty()) rows->AddNull();
    else rows->Add(std::string_view(h.station));
    rows->EndRow();
  }
  rows->Finish();
}

void ReceptionBatch::Write(SqlConnection& sql, std::int64_t logId, AddReport& report) const {
  report.beacons += m_held.size();
  if (m_held.empty()) return;
  Stage(sql);

  // New beacons; an archived one (of this batch, another writer's, or from
  // before) is kept as it is: the UNIQUE key on the bytes decides.
  auto insert = sql.Prepare(
      "INSERT INTO beacons (telemetry, sat_time, received_ms, log_id)"
      " SELECT telemetry, sat_time, first_ms, ?1 FROM staged_receptions WHERE is_first = 1 ORDER BY seq"
      " ON CONFLICT (telemetry) DO NOTHING RETURNING id");
  insert->Bind(1, logId);
  std::uint64_t added = 0;
  std::int64_t firstNew = 0, lastNew = 0;
  while (insert->Step()) {
    const std::int64_t id = insert->Int(0);
    firstNew = added == 0 ? id : std::min(firstNew, id);
    lastNew = std::max(lastNew, id);
    ++added;
  }
  insert->Reset();
  report.added += added;
  report.known += m_held.size() - added;

  // Archived beacons this batch heard earlier than known.
  auto earlier = sql.Prepare(
      "UPDATE beacons SET received_ms = s.first_ms FROM staged_receptions s"
      " WHERE s.first_ms IS NOT NULL AND beacons.telemetry = s.telemetry"
      " AND (beacons.received_ms IS NULL OR s.first_ms < beacons.received_ms) RETURNING id, received_ms");
  std::vector<BeaconTime> changed;
  while (earlier->Step()) changed.emplace_back(earlier->Int(0), earlier->OptionalInt(1));
  earlier->Reset();

  auto receptions = sql.Prepare(
      "INSERT INTO receptions (beacon_id, log_id, position, received_ms, station)"
      " SELECT b.id, ?1, s.position, s.at_ms, s.station FROM staged_receptions s"
      " JOIN beacons b ON b.telemetry = s.telemetry ORDER BY s.seq");
  receptions->Bind(1, logId).Run();

  if (added > 0) WriteValues(sql, firstNew, lastNew, logId);
  SetValueTimes(sql, changed);
  sql.Execute("DELETE FROM staged_receptions");
}

}  // namespace qelta::archive
