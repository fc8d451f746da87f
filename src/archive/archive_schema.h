#pragma once

// The archive's tables, the same on every engine. A beacon is its 76
// telemetry bytes (frame positions 18 to 93): the same bytes received twice
// are one beacon with two receptions. The bytes are the truth; the rest of
// a beacon's row and its values are kept beside them for quick reading.
//
//   meta           the schema version and the decoding beacon_values holds
//   logs           one row per archived file: a KISS log or a network
//                  export, known by path, size, modification time and kind;
//                  the station that received it, when known
//   beacons        one row per beacon in archive order (first added first):
//                  its bytes (unique), satellite time, earliest known
//                  reception time (NULL: none known), file of its first
//                  reception
//   receptions     every time a beacon was found: which file, where in it
//                  (byte offset of a log's frame, line of an export), when,
//                  and by which station when the reception itself says
//   beacon_values  one row per beacon: its times and the 39 channels in
//                  engineering units, for tools that know nothing of the
//                  bytes (see beacon_values.h)

#include <cstdint>
#include <string>

namespace qelta::archive {

class SqlConnection;

// "QELT" in an SQLite file header's application id field.
inline constexpr std::uint32_t ArchiveApplicationId = 0x51454C54;
inline constexpr int CurrentSchemaVersion = 5;

// An integer primary key the caller numbers: the rowid on SQLite.
std::string KeyColumn(const SqlConnection& sql);

// Creates the current tables in an empty database.
void CreateSchema(SqlConnection& sql);

// Inside a write transaction, before the tables are looked at to be made
// or rebuilt: one writer at a time does it. SQLite's write transaction
// already holds the whole file; on PostgreSQL two writers would both find
// no tables and both make them, so they take a lock of the transaction.
void LockSchemaChanges(SqlConnection& sql);
// The tables beside logs, without their indexes, for an archive whose logs
// table is kept; then the indexes, once the rows are in.
void CreateRowTables(SqlConnection& sql);
void CreateIndexes(SqlConnection& sql);
// Records the current version (and on SQLite in the file header, so an
// older program refuses the file as a newer one's).
void SetSchemaVersion(SqlConnection& sql);

// Whether the database holds a table of that name.
bool HasTable(SqlConnection& sql, const std::string& name);
// The version the meta table records, 0 when there is none.
std::int64_t SchemaVersion(SqlConnection& sql);

}  // namespace qelta::archive
