#include "archive/reception_batch.h"

#include <algorithm>
#include <string_view>

#include "archive/archive_schema.h"
#include "archive/beacon_values.h"
#include "archive/sql/sql_connection.h"
#include "model/error.h"

namespace qelta::archive {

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

// Which reception first holds each beacon's bytes, and the earliest time
// any reception of those bytes has in the batch.
ReceptionBatch::Distinct ReceptionBatch::FindDistinct() const {
  Distinct distinct{TelemetryIndex(m_held.size()), {}, {}, {}};
  const auto telemetryOf = [this](std::size_t n) { return TelemetryOf(n); };
  distinct.first.resize(m_held.size());
  distinct.earliest.resize(m_held.size());
  for (std::size_t i = 0; i < m_held.size(); ++i) {
    const std::size_t first = distinct.firstOf.FirstOf(i, telemetryOf);
    distinct.first[i] = first;
    if (first == i) distinct.firsts.push_back(i);
    const auto& ms = m_held[i].receivedMs;
    auto& earliest = distinct.earliest[first];
    if (ms && (!earliest || *ms < *earliest)) earliest = ms;
  }
  return distinct;
}

// The beacons which (each once, in the order first received, with its
// earliest time), in place of any staged before.
void ReceptionBatch::StageBeacons(SqlConnection& sql, const Distinct& distinct,
                                  std::span<const std::size_t> which) const {
  const SqlDialect& d = sql.Dialect();
  sql.Execute("CREATE TEMPORARY TABLE IF NOT EXISTS staged_beacons (seq " + KeyColumn(sql) + ", telemetry " +
              std::string(d.bytesType) + " NOT NULL, sat_time " + std::string(d.doubleType) +
              " NOT NULL, first_ms BIGINT)");
  sql.Execute("DELETE FROM staged_beacons");
  const std::string_view columns[] = {"seq", "telemetry", "sat_time", "first_ms"};
  auto rows = sql.WriteRows("staged_beacons", columns);
  for (const std::size_t i : which) {
    rows->Add(static_cast<std::int64_t>(i)).Add(std::span<const std::uint8_t>(m_held[i].telemetry));
    rows->Add(m_held[i].satTime).Add(distinct.earliest[i]).EndRow();
  }
  rows->Finish();
}

// New beacons get their rows; an archived one (of another writer, or from
// before) is left as it is: the UNIQUE key on the bytes decides. Fills in
// the ids of the new ones and gives them with their bytes. On PostgreSQL
// those archived before are left out first: a row the key turns away has
// used up an id there all the same, a gap SQLite would not have. SQLite
// numbers only the rows it takes, and is spared the second search.
std::vector<NewBeacon> ReceptionBatch::InsertNew(SqlConnection& sql, std::int64_t logId, const Distinct& distinct,
                                                 std::vector<std::int64_t>& beaconIds) const {
  const bool numbersTurnedAway = sql.Engine() == SqlEngine::PostgreSql;
  auto insert = sql.Prepare(
      std::string("INSERT INTO beacons (telemetry, sat_time, received_ms, log_id)"
                  " SELECT telemetry, sat_time, first_ms, ?1 FROM staged_beacons s") +
      (numbersTurnedAway ? " WHERE NOT EXISTS (SELECT 1 FROM beacons b WHERE b.telemetry = s.telemetry)" : "") +
      " ORDER BY seq ON CONFLICT (telemetry) DO NOTHING RETURNING id, telemetry");
  insert->Bind(1, logId);
  std::vector<NewBeacon> added;
  const auto telemetryOf = [this](std::size_t n) { return TelemetryOf(n); };
  while (insert->Step()) {
    const auto found = distinct.firstOf.Find(insert->Bytes(1), telemetryOf);
    if (!found) throw QeltaError("the archive gave back a beacon that was not added");
    const std::size_t i = *found;
    beaconIds[i] = insert->Int(0);
    added.push_back({beaconIds[i], distinct.earliest[i], m_held[i].telemetry});
  }
  insert->Reset();
  return added;
}

// Whether most of the first few beacons staged are archived already, as in
// a copy of a log or other stations' receptions of the same passes.
bool ReceptionBatch::MostlyKnown(SqlConnection& sql, const Distinct& distinct) const {
  constexpr std::size_t Sample = 64;
  const std::int64_t known = sql.QueryInt(
      "SELECT count(*) FROM (SELECT telemetry FROM staged_beacons ORDER BY seq LIMIT " + std::to_string(Sample) +
      ") s WHERE EXISTS (SELECT 1 FROM beacons b WHERE b.telemetry = s.telemetry)");
  return static_cast<std::size_t>(known) * 2 > std::min(Sample, distinct.firsts.size());
}

// The staged beacons that were archived already and have no id yet: their
// ids, and the earlier reception time where this batch has one. One search
// of the bytes' key per beacon staged. Gives how many it found.
std::size_t ReceptionBatch::MatchKnown(SqlConnection& sql, std::vector<std::int64_t>& beaconIds) const {
  auto known = sql.Prepare(
      "SELECT s.seq, b.id, b.received_ms, s.first_ms FROM staged_beacons s JOIN beacons b ON b.telemetry = "
      "s.telemetry");
  std::vector<BeaconTime> earlier;
  std::size_t found = 0;
  while (known->Step()) {
    auto& id = beaconIds[static_cast<std::size_t>(known->Int(0))];
    if (id != 0) continue;  // new with this batch
    id = known->Int(1);
    ++found;
    const auto archived = known->OptionalInt(2), heard = known->OptionalInt(3);
    if (heard && (!archived || *heard < *archived)) earlier.emplace_back(id, heard);
  }
  known->Reset();
  TakeEarlierTimes(sql, earlier);
  return found;
}

// A reception naming its station and time that the archive already has,
// for the same beacon, is the same reception fetched again (pages cut
// otherwise, or an overlapping export): kept once, the first. Receptions
// of a station's own log name no station of their own and all stay.
void ReceptionBatch::DropHeardAgain(SqlConnection& sql, std::int64_t logId) {
  sql.Prepare(
         "DELETE FROM receptions WHERE log_id = ?1 AND station IS NOT NULL AND received_ms IS NOT NULL"
         " AND EXISTS (SELECT 1 FROM receptions o WHERE o.received_ms = receptions.received_ms"
         " AND o.beacon_id = receptions.beacon_id AND o.station = receptions.station AND o.id < receptions.id)")
      ->Bind(1, logId)
      .Run();
}

void ReceptionBatch::Write(SqlConnection& sql, std::int64_t logId, AddReport& report) const {
  report.beacons += m_held.size();
  if (m_held.empty()) return;
  const Distinct distinct = FindDistinct();
  StageBeacons(sql, distinct, distinct.firsts);

  std::vector<std::int64_t> beaconIds(m_held.size(), 0);  // by first reception
  // Mostly archived already: those found first and only the others tried
  // as new, one search of the key each rather than a failed insert and a
  // search. Else the other way round, for the same reason.
  std::size_t found = 0;
  if (MostlyKnown(sql, distinct)) {
    found = MatchKnown(sql, beaconIds);
    if (found > 0 && found < distinct.firsts.size()) {
      std::vector<std::size_t> unknown;
      for (const std::size_t i : distinct.firsts) {
        if (beaconIds[i] == 0) unknown.push_back(i);
      }
      StageBeacons(sql, distinct, unknown);
    }
  }
  std::vector<NewBeacon> added;
  if (found < distinct.firsts.size()) added = InsertNew(sql, logId, distinct, beaconIds);
  report.added += added.size();
  report.known += m_held.size() - added.size();
  // Neither found nor new: another writer has just added them.
  if (found + added.size() < distinct.firsts.size()) MatchKnown(sql, beaconIds);

  const std::string_view columns[] = {"beacon_id", "log_id", "position", "received_ms", "station"};
  auto receptions = sql.WriteRows("receptions", columns);
  for (std::size_t i = 0; i < m_held.size(); ++i) {
    const Held& h = m_held[i];
    receptions->Add(beaconIds[distinct.first[i]]).Add(logId).Add(static_cast<std::int64_t>(h.position));
    receptions->Add(h.receivedMs);
    if (h.station.empty()) receptions->AddNull();
    else receptions->Add(std::string_view(h.station));
    receptions->EndRow();
  }
  receptions->Finish();

  const auto namesStation = [](const Held& h) { return !h.station.empty() && h.receivedMs; };
  if (std::any_of(m_held.begin(), m_held.end(), namesStation)) DropHeardAgain(sql, logId);

  WriteValues(sql, added);
  sql.Execute("DELETE FROM staged_beacons");
}

}  // namespace qelta::archive
