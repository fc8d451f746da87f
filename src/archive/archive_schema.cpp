#include "archive/archive_schema.h"

#include <map>
#include <optional>
#include <string>

#include "archive/beacon_appender.h"
#include "archive/reception_blocks.h"
#include "archive/sqlite_db.h"

namespace qelta::archive {
namespace {

constexpr const char* LogsTable =
    "CREATE TABLE logs ("
    " id INTEGER PRIMARY KEY,"
    " kind INTEGER NOT NULL,"  // 0 KISS log, 1 network export
    " path TEXT NOT NULL,"
    " size INTEGER NOT NULL,"
    " mtime_ns INTEGER NOT NULL,"
    " added_ms INTEGER NOT NULL,"
    " UNIQUE (path, size, mtime_ns, kind))";

void SetVersion(Database& db) {
  db.Execute("PRAGMA application_id = " + std::to_string(ArchiveApplicationId));
  db.Execute("PRAGMA user_version = " + std::to_string(CurrentSchemaVersion));
}

// The beacons of versions 2 and 3: a row each, its first log and earliest
// reception time beside it.
constexpr const char* BeaconRows = "SELECT id, telemetry, sat_time, received_ms, log_id FROM beacons ORDER BY id";
// Version 1 had beacons (id, telemetry, sat_time) and nothing more: the
// rest is found among the receptions.
constexpr const char* BeaconRowsOfVersion1 =
    "SELECT b.id, b.telemetry, b.sat_time,"
    " (SELECT min(received_ms) FROM receptions r WHERE r.beacon_id = b.id),"
    " (SELECT log_id FROM receptions r WHERE r.beacon_id = b.id ORDER BY r.id LIMIT 1)"
    " FROM beacons b ORDER BY b.id";

// Versions 1 to 3 kept a row per beacon and per reception (and version 3
// the beacons again in blocks): the rows become blocks, in the same order.
// Ids are made consecutive, should a row ever have gone missing.
void UpgradeFromRows(Database& db, const char* beaconRows) {
  CreateBeaconBlocks(db);
  std::map<std::int64_t, std::int64_t> renumbered;
  Statement beacons = db.Prepare(beaconRows);
  {
    BeaconAppender appender(db);
    while (beacons.Step()) {
      const std::int64_t id = appender.Append(beacons.Blob(1), beacons.Real(2), beacons.OptionalInt(3), beacons.Int(4));
      if (id != beacons.Int(0)) renumbered[beacons.Int(0)] = id;
    }
    appender.Finish();
  }
  CreateReceptionBlocks(db);
  Statement receptions =
      db.Prepare("SELECT log_id, beacon_id, position, received_ms FROM receptions ORDER BY log_id, id");
  std::optional<ReceptionAppender> log;
  std::int64_t logId = 0;
  while (receptions.Step()) {
    if (!log || receptions.Int(0) != logId) {
      if (log) log->Finish();
      logId = receptions.Int(0);
      log.emplace(db, logId);
    }
    const auto moved = renumbered.find(receptions.Int(1));
    log->Add(moved == renumbered.end() ? receptions.Int(1) : moved->second,
             static_cast<std::uint64_t>(receptions.Int(2)), receptions.OptionalInt(3));
  }
  if (log) log->Finish();
  beacons.Reset();
  receptions.Reset();
  db.Execute("DROP TABLE receptions; DROP TABLE beacons; DROP TABLE IF EXISTS trend_blocks");
}

}  // namespace

void CreateSchema(Database& db) {
  db.Execute(LogsTable);
  CreateBeaconBlocks(db);
  CreateReceptionBlocks(db);
  SetVersion(db);
}

void UpgradeSchema(Database& db, int fromVersion) {
  UpgradeFromRows(db, fromVersion <= 1 ? BeaconRowsOfVersion1 : BeaconRows);
  SetVersion(db);
}

}  // namespace qelta::archive
