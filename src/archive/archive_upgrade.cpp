/*
 * Carries the contents of an older archive into the current tables. UpgradeSchema runs one step
 * after another, and each step returns the version it has reached, so a step can pass over
 * versions. The steps from 3 and 4 share their beginning, which makes the new tables, and their
 * end, which adds indexes and values; between the two they copy rows or unpack blocks. Old tables
 * are dropped once their contents have been copied.
 */
#include "archive/archive_upgrade.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "archive/archive_schema.h"
#include "archive/beacon_values.h"
#include "archive/sql/sql_connection.h"
#include "ingest/beacon_check.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

// Version 1 kept nothing beside a beacon's bytes and satellite time: its
// first log and earliest time are found among the receptions.
int From1(SqlConnection& sql) {
  // The index exists just for the UPDATE, which looks up receptions twice per beacon and would
  // otherwise search the whole table each time. The lowest reception id marks the first log. SQL's
  // min passes over NULLs, so the time stays NULL only if no reception has one.
  sql.Execute(
      "ALTER TABLE beacons ADD COLUMN log_id INTEGER;"
      "ALTER TABLE beacons ADD COLUMN received_ms INTEGER;"
      "CREATE INDEX upgrade_receptions_by_beacon ON receptions (beacon_id);"
      "UPDATE beacons SET"
      " log_id = (SELECT log_id FROM receptions r WHERE r.beacon_id = beacons.id ORDER BY r.id LIMIT 1),"
      " received_ms = (SELECT min(received_ms) FROM receptions r WHERE r.beacon_id = beacons.id);"
      "DROP INDEX upgrade_receptions_by_beacon");
  return 2;
}

// Version 3 added blocks made from the rows: nothing to bring.
int From2(SqlConnection&) { return 3; }

// Tables named beacons and receptions must be out of the way before this call, because
// CreateRowTables creates them anew. Logs already archived get a NULL station.
void MakeVersion5Tables(SqlConnection& sql) {
  sql.Execute("ALTER TABLE logs ADD COLUMN station TEXT");
  CreateRowTables(sql);
}

// Called when the rows are in, so that each index is built once instead of being updated with
// every row.
void FinishVersion5(SqlConnection& sql) {
  CreateIndexes(sql);
  RebuildValues(sql);
}

int From3(SqlConnection& sql) {
  // Renaming frees the two names for the new tables while the old rows stay readable.
  sql.Execute(
      "DROP TABLE IF EXISTS trend_blocks;"
      "ALTER TABLE beacons RENAME TO beacons_v3;"
      "ALTER TABLE receptions RENAME TO receptions_v3");
  MakeVersion5Tables(sql);
  // Ids are copied as they are, since receptions refer to beacons by id. The old tables go before
  // FinishVersion5 runs: a renamed table keeps its indexes, and SQLite allows an index name once
  // per database.
  sql.Execute(
      "INSERT INTO beacons (id, telemetry, sat_time, received_ms, log_id)"
      " SELECT id, telemetry, sat_time, received_ms, log_id FROM beacons_v3 ORDER BY id;"
      "INSERT INTO receptions (id, beacon_id, log_id, position, received_ms)"
      " SELECT id, beacon_id, log_id, position, received_ms FROM receptions_v3 ORDER BY id;"
      "DROP TABLE receptions_v3;"
      "DROP TABLE beacons_v3");
  FinishVersion5(sql);
  return 5;
}

// Version 4's blocks: columns of little-endian values, a fixed width per
// beacon or reception; the smallest time meant "not known".
template <typename T>
T Unpack(std::span<const std::uint8_t> column, std::size_t i) {
  // The lowest byte comes first: the four bytes 02 01 00 00 give 2 + 1 * 256 = 258. Going through
  // the unsigned type of the same width lets the top bit become the sign, so four bytes of FF give
  // -1. The column's length is not checked here; callers compare it with the count beforehand.
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < sizeof(T); ++k) bits |= std::uint64_t{column[i * sizeof(T) + k]} << (8 * k);
  if constexpr (std::is_same_v<T, double>) return std::bit_cast<double>(bits);
  else return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
}

std::optional<std::int64_t> UnpackTime(std::span<const std::uint8_t> column, std::size_t i) {
  const auto ms = Unpack<std::int64_t>(column, i);
  return ms == std::numeric_limits<std::int64_t>::min() ? std::nullopt : std::optional(ms);
}

void Damaged(SqlConnection& sql, const std::string& what) { sql.Fail("damaged archive (" + what + ")"); }

void UnpackBeacons(SqlConnection& sql) {
  auto blocks = sql.Prepare(
      "SELECT first_id, count, received_ms, log_id, sat_time, telemetry FROM beacon_blocks ORDER BY first_id");
  const std::string_view columns[] = {"id", "telemetry", "sat_time", "received_ms", "log_id"};
  auto rows = sql.WriteRows("beacons", columns);
  while (blocks->Step()) {
    // A negative count becomes 0 instead of a huge unsigned number, and then passes the check
    // below only if the columns are empty.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(blocks->Int(1), 0));
    const auto times = blocks->Bytes(2), logs = blocks->Bytes(3), satTimes = blocks->Bytes(4), bytes = blocks->Bytes(5);
    if (times.size() != count * 8 || logs.size() != count * 4 || satTimes.size() != count * 8 ||
        bytes.size() != count * TelemetrySize) {
      Damaged(sql, "the beacons from " + std::to_string(blocks->Int(0)));
    }
    for (std::size_t i = 0; i < count; ++i) {
      // A block stores just its first id, and the rest follow by position: in a block from 4097,
      // the beacon at i = 2 is 4099. Writing the id out keeps the beacon ids in the reception
      // blocks valid.
      rows->Add(blocks->Int(0) + static_cast<std::int64_t>(i)).Add(bytes.subspan(i * TelemetrySize, TelemetrySize));
      rows->Add(Unpack<double>(satTimes, i)).Add(UnpackTime(times, i));
      rows->Add(std::int64_t{Unpack<std::int32_t>(logs, i)}).EndRow();
    }
  }
  rows->Finish();
}

void UnpackReceptions(SqlConnection& sql) {
  auto blocks =
      sql.Prepare("SELECT id, log_id, count, beacon_id, position, received_ms FROM reception_blocks ORDER BY id");
  // The id is left out because the blocks hold none for a single reception. The log id is stored
  // once per block and repeated in each row.
  const std::string_view columns[] = {"beacon_id", "log_id", "position", "received_ms"};
  auto rows = sql.WriteRows("receptions", columns);
  while (blocks->Step()) {
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(blocks->Int(2), 0));
    const auto beacons = blocks->Bytes(3), positions = blocks->Bytes(4), times = blocks->Bytes(5);
    if (beacons.size() != count * 8 || positions.size() != count * 8 || times.size() != count * 8) {
      Damaged(sql, "the receptions of block " + std::to_string(blocks->Int(0)));
    }
    for (std::size_t i = 0; i < count; ++i) {
      rows->Add(Unpack<std::int64_t>(beacons, i)).Add(blocks->Int(1)).Add(Unpack<std::int64_t>(positions, i));
      rows->Add(UnpackTime(times, i)).EndRow();
    }
  }
  rows->Finish();
}

int From4(SqlConnection& sql) {
  // No renaming is needed, as this version's tables have other names. Beacons are unpacked first
  // because receptions refer to them.
  MakeVersion5Tables(sql);
  UnpackBeacons(sql);
  UnpackReceptions(sql);
  sql.Execute("DROP TABLE beacon_blocks; DROP TABLE reception_blocks");
  FinishVersion5(sql);
  return 5;
}

}  // namespace

void UpgradeSchema(SqlConnection& sql, int fromVersion) {
  using Step = int (*)(SqlConnection&);
  // Indexed by the version a step starts from; entry 0 is a filler that the loop's lower bound
  // keeps from being called. Version 1 goes 1, 2, 3, 5. A higher CurrentSchemaVersion needs a
  // further entry here, or the loop would read past the end.
  constexpr Step Steps[] = {nullptr, From1, From2, From3, From4};
  int version = fromVersion;
  while (version >= 1 && version < CurrentSchemaVersion) version = Steps[version](sql);
  SetSchemaVersion(sql);
}

}  // namespace qelta::archive
