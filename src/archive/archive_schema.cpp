/*
 * Writes the archive's tables as SQL text, with the column types that differ between engines taken
 * from the connection's dialect, and runs it. CreateSchema makes logs, then the other tables, then
 * the indexes. The last two steps can also be called alone, for an archive that keeps its logs
 * table and gets its rows before its indexes. The version is a row of meta and, on SQLite, also a
 * number in the file header, so both are set together in SetSchemaVersion.
 */
#include "archive/archive_schema.h"

#include "archive/beacon_values.h"
#include "archive/sql/sql_connection.h"

namespace qelta::archive {
namespace {

// All four values take part in the UNIQUE rule, so a log that has grown since it was added has
// another size and may be added again as a row of its own.
std::string LogsTable(const SqlDialect& d) {
  return "CREATE TABLE logs ("
         " id " +
         std::string(d.idColumn) +
         ","
         " kind INTEGER NOT NULL,"  // 0 KISS log, 1 network export
         " path TEXT NOT NULL,"
         " size BIGINT NOT NULL,"
         " mtime_ns BIGINT NOT NULL,"
         " added_ms BIGINT NOT NULL,"
         " station TEXT,"
         " UNIQUE (path, size, mtime_ns, kind))";
}

std::string BeaconsTable(const SqlDialect& d) {
  return "CREATE TABLE beacons ("
         " id " +
         std::string(d.idColumn) +
         ","
         " telemetry " +
         std::string(d.bytesType) +
         " NOT NULL UNIQUE,"
         " sat_time " +
         std::string(d.doubleType) +
         " NOT NULL,"
         " received_ms BIGINT,"
         " log_id BIGINT NOT NULL REFERENCES logs(id))";
}

// Nothing here is unique but the id: a beacon found twice in one file gets two rows that differ in
// position.
std::string ReceptionsTable(const SqlDialect& d) {
  return "CREATE TABLE receptions ("
         " id " +
         std::string(d.idColumn) +
         ","
         " beacon_id BIGINT NOT NULL REFERENCES beacons(id),"
         " log_id BIGINT NOT NULL REFERENCES logs(id),"
         " position BIGINT NOT NULL,"
         " received_ms BIGINT,"
         " station TEXT)";
}

// For the exports by time, the listing of logs and removing one.
constexpr const char* Indexes =
    "CREATE INDEX beacons_by_time ON beacons (received_ms);"
    "CREATE INDEX receptions_by_log ON receptions (log_id);"
    "CREATE INDEX receptions_by_time ON receptions (received_ms)";

}  // namespace

std::string KeyColumn(const SqlConnection& sql) {
  return sql.Engine() == SqlEngine::Sqlite ? "INTEGER PRIMARY KEY" : "BIGINT PRIMARY KEY";
}

void CreateRowTables(SqlConnection& sql) {
  const SqlDialect& d = sql.Dialect();
  // The order matters: meta must exist before SetSchemaVersion writes to it, and PostgreSQL
  // refuses a REFERENCES to a table not yet made, so beacons comes before receptions and logs must
  // already be there.
  sql.Execute("CREATE TABLE meta (name TEXT PRIMARY KEY, value BIGINT NOT NULL)");
  sql.Execute(BeaconsTable(d));
  sql.Execute(ReceptionsTable(d));
  sql.Execute(BeaconValuesTable(sql));
  SetSchemaVersion(sql);
  RecordValuesDecoding(sql);
}

void CreateIndexes(SqlConnection& sql) { sql.Execute(Indexes); }

void LockSchemaChanges(SqlConnection& sql) {
  if (sql.Engine() != SqlEngine::PostgreSql) return;
  // The application id serves as the lock's number, so that all writers of archives ask for the
  // same lock. PostgreSQL releases it when the transaction ends, so there is no unlock to call.
  sql.Prepare("SELECT pg_advisory_xact_lock(" + std::to_string(ArchiveApplicationId) + ")")->Run();
}

void CreateSchema(SqlConnection& sql) {
  sql.Execute(LogsTable(sql.Dialect()));
  CreateRowTables(sql);
  CreateIndexes(sql);
}

void SetSchemaVersion(SqlConnection& sql) {
  // The name is meta's primary key, so an INSERT alone would fail where a version is already
  // recorded, as when UpgradeSchema calls this after CreateRowTables has done so.
  sql.Execute("DELETE FROM meta WHERE name = 'schema_version'");
  sql.Prepare("INSERT INTO meta (name, value) VALUES ('schema_version', ?1)")
      ->Bind(1, std::int64_t{CurrentSchemaVersion})
      .Run();
  if (sql.Engine() != SqlEngine::Sqlite) return;
  sql.Execute("PRAGMA application_id = " + std::to_string(ArchiveApplicationId));
  sql.Execute("PRAGMA user_version = " + std::to_string(CurrentSchemaVersion));
}

// Where the engines differ: each lists its tables its own way.
bool HasTable(SqlConnection& sql, const std::string& name) {
  auto query = sql.Prepare(sql.Engine() == SqlEngine::Sqlite
                               ? "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"
                               : "SELECT count(*) FROM information_schema.tables"
                                 " WHERE table_schema = current_schema() AND table_name = ?1");
  query->Bind(1, std::string_view(name));
  return query->Step() && query->Int(0) > 0;
}

std::int64_t SchemaVersion(SqlConnection& sql) {
  // Selecting from a missing table is an SQL error, so the table is looked for first.
  if (!HasTable(sql, "meta")) return 0;
  return sql.QueryInt("SELECT value FROM meta WHERE name = 'schema_version'");
}

}  // namespace qelta::archive
