#include "archive/archive_schema.h"

#include <string>
#include <vector>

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

constexpr const char* ReceptionsTable =
    "CREATE TABLE receptions ("
    " id INTEGER PRIMARY KEY,"
    " beacon_id INTEGER NOT NULL REFERENCES beacons(id),"
    " log_id INTEGER NOT NULL REFERENCES logs(id),"
    " position INTEGER NOT NULL,"  // byte offset in a log, line in an export
    " received_ms INTEGER)";

// Version 2 looks beacons up by a 64-bit hash of their bytes rather than by
// the bytes themselves (a smaller index, quicker adds), and keeps each
// beacon's first log and earliest reception time beside it for the trends.
constexpr const char* BeaconsTable =
    "CREATE TABLE beacons ("
    " id INTEGER PRIMARY KEY,"
    " telemetry BLOB NOT NULL,"
    " hash INTEGER NOT NULL,"
    " sat_time REAL NOT NULL,"
    " log_id INTEGER NOT NULL REFERENCES logs(id),"
    " received_ms INTEGER)";

void SetVersion(Database& db) {
  db.Execute("PRAGMA application_id = " + std::to_string(ArchiveApplicationId));
  db.Execute("PRAGMA user_version = " + std::to_string(CurrentSchemaVersion));
}

// Version 1 had beacons (id, telemetry UNIQUE, sat_time) and nothing more.
void UpgradeFrom1(Database& db) {
  db.Execute("ALTER TABLE beacons RENAME TO beacons_v1");
  db.Execute(BeaconsTable);
  Statement read = db.Prepare(
      "SELECT b.id, b.telemetry, b.sat_time,"
      " (SELECT log_id FROM receptions r WHERE r.beacon_id = b.id ORDER BY r.id LIMIT 1),"
      " (SELECT MIN(received_ms) FROM receptions r WHERE r.beacon_id = b.id)"
      " FROM beacons_v1 b ORDER BY b.id");
  Statement write = db.Prepare(
      "INSERT INTO beacons (id, telemetry, hash, sat_time, log_id, received_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  while (read.Step()) {
    const auto telemetry = read.Blob(1);
    write.Bind(1, read.Int(0))
        .Bind(2, telemetry)
        .Bind(3, TelemetryHash(telemetry.data(), telemetry.size()))
        .Bind(4, read.Real(2))
        .Bind(5, read.Int(3))
        .Bind(6, read.OptionalInt(4));
    write.Run();
  }
  db.Execute("DROP TABLE beacons_v1");
  db.Execute("CREATE INDEX beacons_by_hash ON beacons (hash)");
}

}  // namespace

void CreateSchema(Database& db) {
  db.Execute(LogsTable);
  db.Execute(BeaconsTable);
  db.Execute("CREATE INDEX beacons_by_hash ON beacons (hash)");
  db.Execute(ReceptionsTable);
  SetVersion(db);
}

void UpgradeSchema(Database& db, int fromVersion) {
  if (fromVersion <= 1) UpgradeFrom1(db);
  SetVersion(db);
}

// Eight bytes at a time through a multiply-and-fold mix (the bytes' order
// matters), then a final mix so that nearby telemetry spreads over the index.
std::int64_t TelemetryHash(const std::uint8_t* telemetry, std::size_t size) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word = 0;  // little-endian on every machine: the hash is stored
    for (int b = 7; b >= 0; --b) word = (word << 8) | telemetry[i + static_cast<std::size_t>(b)];
    h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
    h ^= h >> 31;
  }
  for (; i < size; ++i) h = (h ^ telemetry[i]) * 0x100000001b3ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<std::int64_t>(h);
}

}  // namespace qelta::archive
