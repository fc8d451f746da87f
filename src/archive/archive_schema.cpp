#include "archive/archive_schema.h"

#include <string>

#include "archive/sqlite_db.h"
#include "archive/trend_blocks.h"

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

constexpr const char* ReceptionsTable =
    "CREATE TABLE receptions ("
    " id INTEGER PRIMARY KEY,"
    " beacon_id INTEGER NOT NULL REFERENCES beacons(id),"
    " log_id INTEGER NOT NULL REFERENCES logs(id),"
    " position INTEGER NOT NULL,"  // byte offset in a log, line in an export
    " received_ms INTEGER)";

// Version 2 keeps each beacon's first log and earliest reception time beside
// it for the trends, and no index of the bytes: the program holds the
// beacons' keys in memory (a smaller archive, quicker adds).
constexpr const char* BeaconsTable =
    "CREATE TABLE beacons ("
    " id INTEGER PRIMARY KEY,"
    " telemetry BLOB NOT NULL,"
    " sat_time REAL NOT NULL,"
    " log_id INTEGER NOT NULL REFERENCES logs(id),"
    " received_ms INTEGER)";

void SetVersion(Database& db) {
  db.Execute("PRAGMA application_id = " + std::to_string(ArchiveApplicationId));
  db.Execute("PRAGMA user_version = " + std::to_string(CurrentSchemaVersion));
}

// Version 1 had beacons (id, telemetry UNIQUE, sat_time) and nothing more.
// The table is made anew beside it and renamed into place, so that the
// other tables' references to it stay as they are.
void UpgradeFrom1(Database& db) {
  std::string table = BeaconsTable;
  table.replace(table.find("beacons"), 7, "beacons_v2");
  db.Execute(table);
  db.Execute(
      "INSERT INTO beacons_v2 (id, telemetry, sat_time, log_id, received_ms)"
      " SELECT b.id, b.telemetry, b.sat_time,"
      " (SELECT log_id FROM receptions r WHERE r.beacon_id = b.id ORDER BY r.id LIMIT 1),"
      " (SELECT min(received_ms) FROM receptions r WHERE r.beacon_id = b.id)"
      " FROM beacons b ORDER BY b.id");
  db.Execute("DROP TABLE beacons");
  db.Execute("ALTER TABLE beacons_v2 RENAME TO beacons");
}

}  // namespace

void CreateSchema(Database& db) {
  db.Execute(LogsTable);
  db.Execute(BeaconsTable);
  db.Execute(ReceptionsTable);
  CreateTrendBlocks(db);
  SetVersion(db);
}

void UpgradeSchema(Database& db, int fromVersion) {
  if (fromVersion <= 1) UpgradeFrom1(db);
  // Version 3 adds the beacons in blocks for quick whole-archive reading.
  if (fromVersion <= 2) {
    CreateTrendBlocks(db);
    CompleteTrendBlocks(db);
  }
  SetVersion(db);
}

}  // namespace qelta::archive
