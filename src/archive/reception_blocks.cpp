/*
 * Packs receptions into rows of three blobs, where the same index in each blob belongs to the same
 * reception. ReceptionAppender takes up a log's last block if it has room, fills it in memory and
 * writes a row whenever the block is full and once more in Finish. Readers go through ColumnsOf,
 * which checks the blob sizes before anything is unpacked. Row ids carry the order archived, so
 * reading sorts by id.
 */
#include "archive/reception_blocks.h"

#include <algorithm>
#include <span>
#include <string>

#include "archive/beacon_blocks.h"
#include "archive/little_endian.h"
#include "archive/sqlite_db.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

constexpr const char* ReceptionBlocksTable =
    "CREATE TABLE reception_blocks ("
    " id INTEGER PRIMARY KEY,"  // the order archived
    " log_id INTEGER NOT NULL REFERENCES logs(id),"
    " count INTEGER NOT NULL,"
    " first_ms INTEGER,"  // the earliest and latest known reception time
    " last_ms INTEGER,"
    " beacon_id BLOB NOT NULL,"     // 8 bytes per reception, little-endian
    " position BLOB NOT NULL,"      // 8 bytes per reception
    " received_ms BLOB NOT NULL)";  // 8 bytes per reception; NoTime: unknown

// ColumnsOf reads these columns by number, so their order here and there must agree.
constexpr const char* ReadSql = "SELECT id, log_id, count, beacon_id, position, received_ms FROM reception_blocks";

// The spans own no bytes: they are used while the statement still stands on the row they came
// from.
struct ReceptionColumns {
  std::int64_t id = 0, logId = 0;
  std::size_t count = 0;
  std::span<const std::uint8_t> beaconIds, positions, receivedMs;

  // At relies on this check for its range. A count of 3 needs 24 bytes in each blob; testing the
  // upper limit first keeps count * 8 from wrapping around.
  bool IsWhole() const {
    return count <= ReceptionBlockSize && beaconIds.size() == count * 8 && positions.size() == count * 8 &&
           receivedMs.size() == count * 8;
  }
  ArchivedReception At(std::size_t i) const {
    const std::int64_t ms = GetLittleEndian<std::int64_t>(receivedMs, i);
    return {GetLittleEndian<std::int64_t>(beaconIds, i), logId, GetLittleEndian<std::uint64_t>(positions, i),
            ms == NoTime ? std::nullopt : std::optional(ms)};
  }
};

ReceptionColumns ColumnsOf(const Database& db, const Statement& row) {
  // A negative count becomes 0 instead of a huge unsigned number, and then passes only if all
  // three blobs are empty.
  ReceptionColumns columns{row.Int(0),  row.Int(1),  static_cast<std::size_t>(std::max<std::int64_t>(row.Int(2), 0)),
                           row.Blob(3), row.Blob(4), row.Blob(5)};
  if (!columns.IsWhole()) {
    throw QeltaError(db.What() + ": damaged archive (the receptions of block " + std::to_string(columns.id) + ")");
  }
  return columns;
}

}  // namespace

void CreateReceptionBlocks(Database& db) {
  db.Execute(ReceptionBlocksTable);
  db.Execute("CREATE INDEX reception_blocks_by_log ON reception_blocks (log_id)");
}

// A last block with room is copied into memory with its row id, so that Write replaces that row.
// When the log has no block, or its last one is full, m_rowId stays 0 and a new row is begun.
ReceptionAppender::ReceptionAppender(Database& db, std::int64_t logId) : m_db(db), m_logId(logId) {
  Statement last = db.Prepare(std::string(ReadSql) + " WHERE log_id = ?1 ORDER BY id DESC LIMIT 1");
  last.Bind(1, logId);
  if (!last.Step()) return;
  const ReceptionColumns columns = ColumnsOf(db, last);
  if (columns.count >= ReceptionBlockSize) return;
  m_rowId = columns.id;
  m_count = columns.count;
  m_beaconIds.assign(columns.beaconIds.begin(), columns.beaconIds.end());
  m_positions.assign(columns.positions.begin(), columns.positions.end());
  m_receivedMs.assign(columns.receivedMs.begin(), columns.receivedMs.end());
}

void ReceptionAppender::Add(std::int64_t beaconId, std::uint64_t position, std::optional<std::int64_t> receivedMs) {
  PutLittleEndian<std::int64_t>(m_beaconIds, beaconId);
  PutLittleEndian<std::uint64_t>(m_positions, position);
  PutLittleEndian<std::int64_t>(m_receivedMs, receivedMs.value_or(NoTime));
  if (++m_count == ReceptionBlockSize) Write();
}

void ReceptionAppender::Finish() {
  if (m_count > 0) Write();
}

// The time range covers known times only: with 500, NoTime and 300 it is 300 to 500, and with no
// known time both ends are stored as NULL.
void ReceptionAppender::Write() {
  std::optional<std::int64_t> first, last;
  for (std::size_t i = 0; i < m_count; ++i) {
    const auto ms = GetLittleEndian<std::int64_t>(m_receivedMs, i);
    if (ms == NoTime) continue;
    first = std::min(first.value_or(ms), ms);
    last = std::max(last.value_or(ms), ms);
  }
  Statement write = m_db.Prepare(
      "INSERT OR REPLACE INTO reception_blocks (id, log_id, count, first_ms, last_ms, beacon_id, position,"
      " received_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  // Left unbound, the id is NULL and SQLite assigns a new one. A block taken up again keeps its
  // id, and so its place in the order.
  if (m_rowId != 0) write.Bind(1, m_rowId);
  write.Bind(2, m_logId).Bind(3, static_cast<std::int64_t>(m_count)).Bind(4, first).Bind(5, last);
  write.Bind(6, std::span<const std::uint8_t>(m_beaconIds)).Bind(7, std::span<const std::uint8_t>(m_positions));
  write.Bind(8, std::span<const std::uint8_t>(m_receivedMs)).Run();
  // Without this reset the next block would replace the row just written.
  m_rowId = 0;
  m_count = 0;
  m_beaconIds.clear();
  m_positions.clear();
  m_receivedMs.clear();
}

void ForEachReception(Database& db, const std::function<void(const ArchivedReception&)>& visit) {
  Statement read = db.Prepare(std::string(ReadSql) + " ORDER BY id");
  while (read.Step()) {
    const ReceptionColumns columns = ColumnsOf(db, read);
    for (std::size_t i = 0; i < columns.count; ++i) visit(columns.At(i));
  }
}

// Blocks cannot be cut in place, so the log's receptions are read, its rows deleted and the kept
// ones packed anew. With position 20, receptions at 10, 20 and 30 leave 20 and 30. The new rows
// sort behind the blocks other logs already have.
void DropReceptionsBefore(Database& db, std::int64_t logId, std::uint64_t position) {
  Statement read = db.Prepare(std::string(ReadSql) + " WHERE log_id = ?1 ORDER BY id");
  read.Bind(1, logId);
  std::vector<ArchivedReception> kept;
  std::vector<std::int64_t> rows;
  while (read.Step()) {
    const ReceptionColumns columns = ColumnsOf(db, read);
    rows.push_back(columns.id);
    for (std::size_t i = 0; i < columns.count; ++i) {
      if (const ArchivedReception r = columns.At(i); r.position >= position) kept.push_back(r);
    }
  }
  read.Reset();
  Statement drop = db.Prepare("DELETE FROM reception_blocks WHERE id = ?1");
  for (const std::int64_t row : rows) drop.Bind(1, row).Run();
  // Constructed only after the deletion; earlier, it would take up the old last block and store
  // its receptions twice.
  ReceptionAppender again(db, logId);
  for (const ArchivedReception& r : kept) again.Add(r.beaconId, r.position, r.receivedMs);
  again.Finish();
}

// Only the owner changes: blocks are not merged, so log to may end up with several partly filled
// ones, of which an appender takes up only that with the highest id.
void MoveReceptions(Database& db, std::int64_t from, std::int64_t to) {
  Statement move = db.Prepare("UPDATE reception_blocks SET log_id = ?2 WHERE log_id = ?1");
  move.Bind(1, from).Bind(2, to).Run();
}

// Uses the figures stored beside the blobs, so no block is unpacked. The sum over no rows is NULL,
// hence ifnull; the times stay empty when none is known.
ReceptionTotals CountReceptions(Database& db) {
  Statement totals = db.Prepare("SELECT ifnull(sum(count), 0), min(first_ms), max(last_ms) FROM reception_blocks");
  if (!totals.Step()) return {};
  return {totals.Int(0), totals.OptionalInt(1), totals.OptionalInt(2)};
}

}  // namespace qelta::archive
