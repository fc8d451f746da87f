/*
 * Packs beacons into rows of byte columns and reads them back. BeaconBlock owns its bytes and can
 * grow, while BeaconColumns merely views them, whether they lie in a block or in the current row
 * of a statement, so the same accessors serve both. Writing goes from a block through its view
 * into one row. ReadBeaconBlock and ReadBeaconColumns check a row with IsWhole before they use it,
 * because the accessors themselves do not check their index against the count.
 */
#include "archive/beacon_blocks.h"

#include <algorithm>
#include <bit>
#include <string>

#include "archive/little_endian.h"
#include "archive/sqlite_db.h"
#include "ingest/beacon_check.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

// The short columns first: SQLite reaches a column past a long one by
// walking that one's overflow pages.
constexpr const char* BeaconBlocksTable =
    "CREATE TABLE beacon_blocks ("
    " first_id INTEGER PRIMARY KEY,"  // beacons first_id to first_id + count - 1
    " count INTEGER NOT NULL,"
    " received_ms BLOB NOT NULL,"  // 8 bytes per beacon
    " log_id BLOB NOT NULL,"       // 4 bytes per beacon
    " sat_time BLOB NOT NULL,"     // 8 bytes per beacon
    " telemetry BLOB NOT NULL)";   // 76 bytes per beacon

constexpr const char* ReadSql = "SELECT first_id, count, received_ms, log_id, sat_time, telemetry FROM beacon_blocks";

// The spans point into the statement's current row, so they must be used or copied before it steps
// on. A negative count becomes 0, which IsWhole rejects.
BeaconColumns ColumnsOf(const Statement& row) {
  // In the order of the row: each column is reached by reading on.
  BeaconColumns columns;
  columns.first = row.Int(0);
  columns.count = static_cast<std::size_t>(std::max<std::int64_t>(row.Int(1), 0));
  columns.receivedMs = row.Blob(2);
  columns.logId = row.Blob(3);
  columns.satTime = row.Blob(4);
  columns.telemetry = row.Blob(5);
  return columns;
}

[[noreturn]] void Damaged(const Database& db, std::int64_t first) {
  throw QeltaError(db.What() + ": damaged archive (the beacons from " + std::to_string(first) + ")");
}

}  // namespace

// The index counts from 0 within the block: beacon 2 has bytes 152 to 227 of the column.
std::span<const std::uint8_t> BeaconColumns::Telemetry(std::size_t i) const {
  return telemetry.subspan(i * TelemetrySize, TelemetrySize);
}
std::int64_t BeaconColumns::ReceivedMs(std::size_t i) const { return GetLittleEndian<std::int64_t>(receivedMs, i); }
std::int32_t BeaconColumns::LogId(std::size_t i) const { return GetLittleEndian<std::int32_t>(logId, i); }
double BeaconColumns::SatTime(std::size_t i) const {
  return std::bit_cast<double>(GetLittleEndian<std::uint64_t>(satTime, i));
}

// The count is bounded first, so the products below stay small whatever a damaged row says. Two
// beacons need columns of 16, 8, 16 and 152 bytes.
bool BeaconColumns::IsWhole() const {
  return count >= 1 && count <= BeaconBlockSize && receivedMs.size() == count * 8 && logId.size() == count * 4 &&
         satTime.size() == count * 8 && telemetry.size() == count * TelemetrySize;
}

// The bytes are copied, so the block outlives the row it came from. The columns must have passed
// IsWhole, as nothing is checked here.
BeaconBlock BeaconBlock::Copy(const BeaconColumns& columns) {
  BeaconBlock block(columns.first);
  block.m_count = columns.count;
  block.m_receivedMs.assign(columns.receivedMs.begin(), columns.receivedMs.end());
  block.m_logId.assign(columns.logId.begin(), columns.logId.end());
  block.m_satTime.assign(columns.satTime.begin(), columns.satTime.end());
  block.m_telemetry.assign(columns.telemetry.begin(), columns.telemetry.end());
  return block;
}

std::int64_t BeaconBlock::Append(std::span<const std::uint8_t> telemetry, double satTime, std::int64_t receivedMs,
                                 std::int32_t logId) {
  // Room for a full block is reserved once, which spares moving up to 300 KiB each time a vector
  // grows.
  if (m_count == 0) {
    m_receivedMs.reserve(BeaconBlockSize * 8);
    m_logId.reserve(BeaconBlockSize * 4);
    m_satTime.reserve(BeaconBlockSize * 8);
    m_telemetry.reserve(BeaconBlockSize * TelemetrySize);
  }
  // Each beacon must take exactly TelemetrySize bytes, or all later ones would be read from the
  // wrong place. Longer input is cut and shorter input filled with zeros: 70 bytes get 6 more.
  const std::size_t kept = std::min(telemetry.size(), TelemetrySize);
  m_telemetry.insert(m_telemetry.end(), telemetry.begin(), telemetry.begin() + static_cast<std::ptrdiff_t>(kept));
  m_telemetry.resize(m_telemetry.size() + TelemetrySize - kept);
  PutLittleEndian<std::int64_t>(m_receivedMs, receivedMs);
  PutLittleEndian<std::int32_t>(m_logId, logId);
  PutLittleEndian<std::uint64_t>(m_satTime, std::bit_cast<std::uint64_t>(satTime));
  // The count is raised after its old value is used: in a block from 4097 with 3 beacons, the new
  // one is 4100. Fullness is not tested here, so the caller must start a new block in time.
  return m_first + static_cast<std::int64_t>(m_count++);
}

// The id must be one the block holds; callers ask Holds first, since an id below m_first would
// wrap to a huge index.
void BeaconBlock::SetReceivedMs(std::int64_t id, std::int64_t receivedMs) {
  SetLittleEndian<std::int64_t>(m_receivedMs, static_cast<std::size_t>(id - m_first), receivedMs);
}

// The view is good until the next Append, which may move the vectors' memory.
BeaconColumns BeaconBlock::Columns() const { return {m_first, m_count, m_receivedMs, m_logId, m_satTime, m_telemetry}; }

void CreateBeaconBlocks(Database& db) { db.Execute(BeaconBlocksTable); }

// The whole row is replaced, so a last block that has grown is stored again with all its columns.
void WriteBeaconBlock(Database& db, const BeaconBlock& block) {
  Statement write = db.Prepare(
      "INSERT OR REPLACE INTO beacon_blocks (first_id, count, received_ms, log_id, sat_time, telemetry)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  const BeaconColumns columns = block.Columns();
  write.Bind(1, columns.first).Bind(2, static_cast<std::int64_t>(columns.count)).Bind(3, columns.receivedMs);
  write.Bind(4, columns.logId).Bind(5, columns.satTime).Bind(6, columns.telemetry).Run();
}

// Never more than the rows can hold: a damaged count must not become the
// size of what a reader makes room for.
std::int64_t LastBeaconId(Database& db) {
  // Rows from 1 and 4097, the second with 10 beacons, give min(4106, 2 * 4096) = 4106; if that
  // count were damaged to a million, the answer would stop at 8192. An empty table makes the inner
  // select NULL, and so min and max too, which SQLite reads as the integer 0.
  Statement last = db.Prepare(
      "SELECT max(0, min((SELECT first_id + count - 1 FROM beacon_blocks ORDER BY first_id DESC LIMIT 1),"
      " (SELECT count(*) FROM beacon_blocks) * ?1))");
  last.Bind(1, static_cast<std::int64_t>(BeaconBlockSize));
  return last.Step() ? last.Int(0) : 0;
}

std::optional<BeaconBlock> ReadBeaconBlock(Database& db, std::int64_t first) {
  Statement read = db.Prepare(std::string(ReadSql) + " WHERE first_id = ?1");
  read.Bind(1, first);
  // A missing block is left to the caller to judge, while a row whose columns do not fit its count
  // throws.
  if (!read.Step()) return std::nullopt;
  const BeaconColumns columns = ColumnsOf(read);
  if (!columns.IsWhole()) Damaged(db, first);
  return BeaconBlock::Copy(columns);
}

void ReadBeaconColumns(Database& db, const std::function<void(const BeaconColumns&)>& visit) {
  Statement blocks = db.Prepare(std::string(ReadSql) + " ORDER BY first_id");
  std::int64_t next = 1;  // the first id not yet visited
  while (blocks.Step()) {
    const BeaconColumns columns = ColumnsOf(blocks);
    // Ids must run on from 1 without a gap: after a block from 1 with 4096 beacons, the next must
    // start at 4097. The view passed to visit ends with the call, as the next Step replaces the
    // row.
    if (columns.first != next || !columns.IsWhole()) Damaged(db, columns.first);
    visit(columns);
    next += static_cast<std::int64_t>(columns.count);
  }
}

void MoveFirstLog(Database& db, std::int64_t from, std::int64_t to) {
  // Just the short columns are selected, so going through all blocks does not load their
  // telemetry.
  Statement read = db.Prepare("SELECT first_id, count, log_id FROM beacon_blocks ORDER BY first_id");
  Statement write = db.Prepare("UPDATE beacon_blocks SET log_id = ?2 WHERE first_id = ?1");
  // Changed columns are collected and written after the reading is over, because SQLite leaves it
  // open what a running SELECT sees of rows updated meanwhile. Each one held takes at most 16 KiB
  // for a whole block.
  std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> changed;
  while (read.Step()) {
    const auto logIds = read.Blob(2);
    const std::size_t count = logIds.size() / 4;
    std::vector<std::uint8_t> moved(logIds.begin(), logIds.end());
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (GetLittleEndian<std::int32_t>(logIds, i) != from) continue;
      SetLittleEndian<std::int32_t>(moved, i, static_cast<std::int32_t>(to));
      any = true;
    }
    if (any) changed.emplace_back(read.Int(0), std::move(moved));
  }
  // Ends the SELECT before the first UPDATE; the copies in changed do not depend on its rows.
  read.Reset();
  for (const auto& [first, logIds] : changed) write.Bind(1, first).Bind(2, std::span(logIds)).Run();
}

}  // namespace qelta::archive
