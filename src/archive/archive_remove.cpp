// Removing an archived file: its receptions go, the beacons nobody else
// received go with their values, and the rest take their first file and
// earliest time from the receptions that remain.

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/beacon_values.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

// Both Remove overloads hand RemoveLogs a lookup, which it runs inside the write transaction
// before calling RemoveLog for each id found. RemoveLog notes the file's beacons in a temporary
// table, deletes the receptions, then deletes or updates each noted beacon by what is left. That
// order matters, since the receptions are the only link from file to beacons. RowsOf counts
// deleted receptions by stepping through the rows that RETURNING yields.
std::uint64_t RowsOf(SqlStatement& statement) {
  std::uint64_t rows = 0;
  while (statement.Step()) ++rows;
  statement.Reset();
  return rows;
}

// The beacons the log's receptions were of, each with what remains of
// its receptions: the earliest time and the first (none: it goes).
void RemoveLog(SqlConnection& sql, std::int64_t logId, RemoveReport& report) {
  const auto bound = [&](const char* statement) {
    auto prepared = sql.Prepare(statement);
    prepared->Bind(1, logId);
    return prepared;
  };
  sql.Execute(
      "CREATE TEMPORARY TABLE IF NOT EXISTS touched_beacons (beacon_id BIGINT PRIMARY KEY, first_ms BIGINT,"
      " first_reception BIGINT)");
  // The temporary table outlives this call on the connection, so it's emptied before use as well
  // as after.
  sql.Execute("DELETE FROM touched_beacons");
  // DISTINCT because one file may hold several receptions of a beacon, and beacon_id is the
  // primary key here.
  bound("INSERT INTO touched_beacons (beacon_id) SELECT DISTINCT beacon_id FROM receptions WHERE log_id = ?1")->Run();
  report.receptions += RowsOf(*bound("DELETE FROM receptions WHERE log_id = ?1 RETURNING id"));
  // A beacon with no reception left has no row in f, so its first_reception stays NULL, the mark
  // for deletion below. first_ms alone can't tell, as it is also NULL when the remaining
  // receptions have no known time.
  sql.Execute(
      "UPDATE touched_beacons SET first_ms = f.first_ms, first_reception = f.first_reception FROM"
      " (SELECT r.beacon_id, min(r.received_ms) AS first_ms, min(r.id) AS first_reception FROM receptions r"
      " JOIN touched_beacons t ON t.beacon_id = r.beacon_id GROUP BY r.beacon_id) f"
      " WHERE touched_beacons.beacon_id = f.beacon_id");
  report.beacons +=
      static_cast<std::uint64_t>(sql.QueryInt("SELECT count(*) FROM touched_beacons WHERE first_reception IS NULL"));
  // Time and file may come from different receptions. If receptions 20 (file 2, time 7000) and 30
  // (file 3, time 6000) remain, the beacon gets received_ms 6000 and log_id 2.
  sql.Execute(
      "DELETE FROM beacon_values WHERE beacon_id IN (SELECT beacon_id FROM touched_beacons WHERE first_reception IS "
      "NULL);"
      "DELETE FROM beacons WHERE id IN (SELECT beacon_id FROM touched_beacons WHERE first_reception IS NULL);"
      "UPDATE beacons SET received_ms = t.first_ms, log_id = r.log_id FROM touched_beacons t"
      " JOIN receptions r ON r.id = t.first_reception WHERE beacons.id = t.beacon_id");
  std::vector<BeaconTime> times;
  auto kept = sql.Prepare("SELECT beacon_id, first_ms FROM touched_beacons WHERE first_reception IS NOT NULL");
  while (kept->Step()) times.emplace_back(kept->Int(0), kept->OptionalInt(1));
  kept->Reset();
  SetValueTimes(sql, times);
  bound("DELETE FROM logs WHERE id = ?1")->Run();
  sql.Execute("DELETE FROM touched_beacons");
  ++report.logs;
}

// SQLite numbers a new row on from the largest id left; PostgreSQL's
// identity sequences from the largest ever handed out. So that removing
// the last files added and adding them again gives the ids they had (and
// both engines the same exports), a remove sets each sequence back to the
// largest id left. Adds take ids without any lock of ours: the remove
// first holds off every writer of the numbered tables (readers go on) and
// waits for those under way, so that no id another writer holds, committed
// or not, is handed out again. ALTER SEQUENCE, unlike setval, is undone
// with a remove that does not commit.
constexpr const char* NumberedTables[] = {"logs", "beacons", "receptions"};

void HoldOffOtherWriters(SqlConnection& sql) {
  if (sql.Engine() != SqlEngine::PostgreSql) return;
  sql.Execute("LOCK TABLE logs, beacons, receptions IN EXCLUSIVE MODE");
}

void NumberOnFromTheLargestIdLeft(SqlConnection& sql) {
  if (sql.Engine() != SqlEngine::PostgreSql) return;
  for (const std::string table : NumberedTables) {
    auto sequence = sql.Prepare("SELECT pg_get_serial_sequence('" + table + "', 'id')");
    if (!sequence->Step() || sequence->IsNull(0)) continue;  // ids the writers number themselves
    const std::string name = sequence->Text(0);
    const std::int64_t next = sql.QueryInt("SELECT coalesce(max(id), 0) + 1 FROM " + table);
    sql.Execute("ALTER SEQUENCE " + name + " RESTART WITH " + std::to_string(next));
  }
}

}  // namespace

RemoveReport Archive::RemoveLogs(const std::function<std::vector<std::int64_t>()>& find, const std::string& what) {
  RequireWriting();
  RemoveReport report;
  InOneChange([&] {
    report = RemoveReport();
    HoldOffOtherWriters(*m_sql);
    const std::vector<std::int64_t> ids = find();
    if (ids.empty()) throw QeltaError("'" + m_path + "': " + what);
    for (const std::int64_t id : ids) RemoveLog(*m_sql, id, report);
    NumberOnFromTheLargestIdLeft(*m_sql);
  });
  return report;
}

RemoveReport Archive::Remove(std::int64_t logId) {
  return RemoveLogs(
      [&] {
        auto find = m_sql->Prepare("SELECT id FROM logs WHERE id = ?1");
        find->Bind(1, logId);
        return find->Step() ? std::vector<std::int64_t>{logId} : std::vector<std::int64_t>{};
      },
      "no archived file with id " + std::to_string(logId));
}

RemoveReport Archive::Remove(const std::string& path) {
  const std::string archived = ArchivedPath(path);
  return RemoveLogs(
      [&] {
        std::vector<std::int64_t> ids;
        auto find = m_sql->Prepare("SELECT id FROM logs WHERE path = ?1 ORDER BY id");
        find->Bind(1, std::string_view(archived));
        while (find->Step()) ids.push_back(find->Int(0));
        return ids;
      },
      "no archived file at '" + archived + "'");
}

}  // namespace qelta::archive
