/*
 * Turns beacons' telemetry bytes into rows of beacon_values and keeps the reception times in those
 * rows up to date. New beacons and a full rebuild both write through AddValuesRow, whose fields
 * must follow the order of ColumnNames, from which the table's definition takes its columns too.
 * Changed times go through a temporary table and are applied by set-based updates. A number in
 * meta records which decoding the rows came from, and a rebuild writes it after the rows.
 */
#include "archive/beacon_values.h"

#include <array>
#include <vector>

#include "archive/archive_schema.h"
#include "archive/archive_types.h"
#include "archive/sql/sql_connection.h"
#include "format/column_name.h"
#include "format/utc_time.h"
#include "ingest/telemetry_decoder.h"
#include "model/channel_catalogue.h"

namespace qelta::archive {
namespace {

// This channel is written twice in a row: as sat_time and again in its own place among the
// channels.
constexpr int SatTimeChannel = 3;

// beacon_values' columns in table order.
const std::vector<std::string>& ColumnNames() {
  // Built on first use and kept until the program ends, which the views handed out by Columns rely
  // on.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list = {"beacon_id", "received_ms", "received_utc", "sat_time"};
    for (int ch = 0; ch < ChannelCount; ++ch) list.push_back(ColumnName(Channel(ch).label.Name));
    list.emplace_back("decoding");
    return list;
  }();
  return names;
}

// The view points into the caller's buffer, so it holds only until the next time is written there.
// Its length is the distance to the end WriteUtcTime returns.
std::string_view UtcText(std::int64_t ms, std::array<char, MaxUtcTimeLength>& text) {
  return {text.data(), static_cast<std::size_t>(WriteUtcTime(ms, text.data()) - text.data())};
}

std::vector<std::string_view> Columns() {
  const auto& names = ColumnNames();
  return {names.begin(), names.end()};
}

// Fields are matched to columns by position alone: a change of order here needs the same change in
// ColumnNames. Without a time, both received_ms and received_utc are NULL.
void AddValuesRow(SqlRowWriter& rows, std::int64_t id, std::optional<std::int64_t> ms, const TelemetryRecord& record) {
  std::array<char, MaxUtcTimeLength> utc{};
  rows.Add(id).Add(ms);
  if (ms) rows.Add(UtcText(*ms, utc));
  else rows.AddNull();
  rows.Add(record.Value[SatTimeChannel] + 0.0);
  // + 0.0 makes -0.0 zero: SQLite would store it so, PostgreSQL not.
  for (const double value : record.Value) rows.Add(value + 0.0);
  rows.Add(ValuesDecoding).EndRow();
}

// Every beacon's values, a chunk at a time: read, then written, so that no
// engine is asked to read and take rows at once.
void WriteAllValues(SqlConnection& sql) {
  constexpr std::int64_t Chunk = 8192;
  // Each query starts after the last id written, so gaps in the ids do no harm. With 20000 beacons
  // the chunks are 8192, 8192 and 3616, and the short one ends the loop; with exactly 16384 a
  // third query finds nothing and breaks out.
  auto beacons = sql.Prepare("SELECT id, telemetry, received_ms FROM beacons WHERE id > ?1 ORDER BY id LIMIT " +
                             std::to_string(Chunk));
  struct Decoded {
    std::int64_t id = 0;
    std::optional<std::int64_t> ms;
    TelemetryRecord record;
  };
  std::vector<Decoded> chunk;
  std::int64_t after = 0;
  do {
    chunk.clear();
    beacons->Bind(1, after);
    while (beacons->Step()) {
      Decoded& d = chunk.emplace_back(Decoded{beacons->Int(0), beacons->OptionalInt(2), {}});
      DecodeTelemetry(TelemetryFrame(beacons->Bytes(1)), d.record);
    }
    beacons->Reset();
    if (chunk.empty()) break;
    auto rows = sql.WriteRows("beacon_values", Columns());
    for (const Decoded& d : chunk) AddValuesRow(*rows, d.id, d.ms, d.record);
    rows->Finish();
    after = chunk.back().id;
  } while (static_cast<std::int64_t>(chunk.size()) == Chunk);
}

// Times by beacon id in a temporary table, for one set-based update rather
// than a statement (a server's round trip) per beacon.
void StageTimes(SqlConnection& sql, std::span<const BeaconTime> times) {
  sql.Execute("CREATE TEMPORARY TABLE IF NOT EXISTS staged_times (beacon_id " + KeyColumn(sql) +
              ", ms BIGINT, utc TEXT)");
  // The table outlives the call on this connection, so rows staged by an earlier call must go, or
  // their times would be applied again.
  sql.Execute("DELETE FROM staged_times");
  const std::string_view columns[] = {"beacon_id", "ms", "utc"};
  auto rows = sql.WriteRows("staged_times", columns);
  std::array<char, MaxUtcTimeLength> utc{};
  for (const auto& [id, ms] : times) {
    rows->Add(id).Add(ms);
    if (ms) rows->Add(UtcText(*ms, utc));
    else rows->AddNull();
    rows->EndRow();
  }
  rows->Finish();
}

}  // namespace

std::string BeaconValuesTable(const SqlConnection& sql) {
  const std::string real(sql.Dialect().doubleType);
  // In SQLite only INTEGER PRIMARY KEY makes the column the rowid itself; elsewhere BIGINT gives
  // the ids 64 bits.
  const auto& names = ColumnNames();
  std::string table = "CREATE TABLE beacon_values (beacon_id " +
                      std::string(sql.Engine() == SqlEngine::Sqlite ? "INTEGER" : "BIGINT") +
                      " PRIMARY KEY REFERENCES beacons(id), received_ms BIGINT, received_utc TEXT";
  // The first three columns and the last have types of their own and are written by hand. With 39
  // channels there are 44 names, and the loop covers indexes 3 to 42: sat_time and the channels.
  for (std::size_t i = 3; i + 1 < names.size(); ++i) table += ", " + names[i] + " " + real + " NOT NULL";
  return table + ", decoding INTEGER NOT NULL)";
}

// Deleting first leaves exactly one row, whether or not meta had one before.
void RecordValuesDecoding(SqlConnection& sql) {
  sql.Execute("DELETE FROM meta WHERE name = 'values_decoding'");
  sql.Prepare("INSERT INTO meta (name, value) VALUES ('values_decoding', ?1)")->Bind(1, ValuesDecoding).Run();
}

// Tested for equality, so values from a higher decoding number count as out of date too.
bool ValuesAreCurrent(SqlConnection& sql) {
  return sql.QueryInt("SELECT value FROM meta WHERE name = 'values_decoding'") == ValuesDecoding;
}

// beacon_id references beacons, so the beacons' own rows must be in before these where the engine
// enforces foreign keys.
void WriteValues(SqlConnection& sql, std::span<const NewBeacon> beacons) {
  if (beacons.empty()) return;
  auto rows = sql.WriteRows("beacon_values", Columns());
  TelemetryRecord record;
  for (const NewBeacon& beacon : beacons) {
    DecodeTelemetry(TelemetryFrame(beacon.telemetry), record);
    AddValuesRow(*rows, beacon.id, beacon.receivedMs, record);
  }
  rows->Finish();
}

// The old rows go first because beacon_id is the primary key and WriteAllValues inserts a row for
// every beacon. No transaction is opened here: all or nothing is up to the caller.
void RebuildValues(SqlConnection& sql) {
  sql.Execute("DELETE FROM beacon_values");
  WriteAllValues(sql);
  RecordValuesDecoding(sql);
}

// Sets each time as given, even a later one or NULL, and changes beacon_values only, not the
// beacons table.
void SetValueTimes(SqlConnection& sql, std::span<const BeaconTime> times) {
  if (times.empty()) return;
  StageTimes(sql, times);
  sql.Execute(
      "UPDATE beacon_values SET received_ms = t.ms, received_utc = t.utc FROM staged_times t"
      " WHERE beacon_values.beacon_id = t.beacon_id");
}

// A staged NULL changes nothing. Where 5000 is stored, 4000 replaces it while 5000 and 6000 do
// not; where NULL is stored, any known time is taken.
void TakeEarlierTimes(SqlConnection& sql, std::span<const BeaconTime> heard) {
  if (heard.empty()) return;
  StageTimes(sql, heard);
  // The condition again in each table: a writer beside this one may have
  // given a beacon an earlier time still since it was read.
  sql.Execute(
      "UPDATE beacons SET received_ms = t.ms FROM staged_times t WHERE beacons.id = t.beacon_id"
      " AND t.ms IS NOT NULL AND (beacons.received_ms IS NULL OR t.ms < beacons.received_ms)");
  // Compares with this table's own time: the update above has already lowered the one in beacons,
  // so a test against that would no longer hold.
  sql.Execute(
      "UPDATE beacon_values SET received_ms = t.ms, received_utc = t.utc FROM staged_times t"
      " WHERE beacon_values.beacon_id = t.beacon_id AND t.ms IS NOT NULL"
      " AND (beacon_values.received_ms IS NULL OR t.ms < beacon_values.received_ms)");
}

}  // namespace qelta::archive
