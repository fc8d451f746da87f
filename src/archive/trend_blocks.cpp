/*
 * Keeps a second, column-wise copy of the beacons and reads the archive through it.
 * CompleteTrendBlocks gathers rows into a ColumnBuffer and stores each full run of 4096 ids as one
 * row of blobs; ReadBeaconColumns walks those blocks in id order and fills the ids between and
 * after them from the beacons table with VisitRows. Both paths hand the visitor the same
 * BeaconColumns view, whose accessors decode single values. IsWhole guards writing and reading
 * alike, so a block of the wrong length is neither stored nor visited.
 */
#include "archive/trend_blocks.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "archive/archive.h"
#include "archive/sqlite_db.h"

namespace qelta::archive {
namespace {

// The small columns first: SQLite reaches a column past a long one by
// walking that one's overflow pages.
constexpr const char* TrendBlocksTable =
    "CREATE TABLE trend_blocks ("
    " first_id INTEGER PRIMARY KEY,"  // beacons first_id to first_id + 4095
    " received_ms BLOB NOT NULL,"     // 8 bytes per beacon, little-endian
    " log_id BLOB NOT NULL,"          // 4 bytes per beacon, little-endian
    " telemetry BLOB NOT NULL)";      // 76 bytes per beacon

// Works on the unsigned bits, so a negative value shifts like any other and the byte order does
// not depend on the machine: the 32-bit value -2 is stored as FE FF FF FF.
template <typename T>
void PutLittleEndian(std::vector<std::uint8_t>& out, T value) {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// The index counts values, not bytes: for a 4-byte type, i = 2 reads bytes 8 to 11. There is no
// bounds check.
template <typename T>
T GetLittleEndian(std::span<const std::uint8_t> bytes, std::size_t i) {
  std::make_unsigned_t<T> bits = 0;
  for (std::size_t k = 0; k < sizeof(T); ++k) {
    // Widened before the shift: a plain byte would be promoted to int, where a shift by 32 or more
    // is undefined.
    bits |= static_cast<std::make_unsigned_t<T>>(bytes[i * sizeof(T) + k]) << (8 * k);
  }
  return static_cast<T>(bits);
}

// Consecutive beacons gathered from their rows.
class ColumnBuffer {
 public:
  void Clear(std::int64_t first) {
    m_first = first;
    m_count = 0;
    m_telemetry.clear();
    m_receivedMs.clear();
    m_logId.clear();
  }
  // Takes the row (id, telemetry, received_ms, log_id); false when its id
  // does not follow the last one.
  bool Take(const Statement& row) {
    // A refused row leaves the buffer unchanged, so the caller can visit what it holds and start
    // again at that row.
    if (row.Int(0) != m_first + static_cast<std::int64_t>(m_count)) return false;
    const auto telemetry = row.Blob(1);
    // A blob of another length is cut or padded with zeros to TelemetrySize. Without that, every
    // later beacon in the run would be read at the wrong offset.
    const std::size_t kept = std::min(telemetry.size(), TelemetrySize);
    m_telemetry.insert(m_telemetry.end(), telemetry.begin(), telemetry.begin() + static_cast<std::ptrdiff_t>(kept));
    m_telemetry.resize(m_telemetry.size() + TelemetrySize - kept);
    PutLittleEndian<std::int64_t>(m_receivedMs, row.IsNull(2) ? NoTime : row.Int(2));
    PutLittleEndian<std::int32_t>(m_logId, static_cast<std::int32_t>(row.Int(3)));
    ++m_count;
    return true;
  }
  std::size_t Count() const { return m_count; }
  // The spans point into this buffer's vectors: they hold only until the next Take or Clear.
  BeaconColumns Columns() const { return {m_first, m_count, m_telemetry, m_receivedMs, m_logId}; }

 private:
  std::int64_t m_first = 0;
  std::size_t m_count = 0;
  std::vector<std::uint8_t> m_telemetry, m_receivedMs, m_logId;
};

constexpr const char* RowsSql =
    "SELECT id, telemetry, received_ms, log_id FROM beacons WHERE id BETWEEN ?1 AND ?2 ORDER BY id";

// The rows from first to last, in runs of consecutive ids of at most a
// block's length.
void VisitRows(Statement& rows, std::int64_t first, std::int64_t last,
               const std::function<void(const BeaconColumns&)>& visit) {
  if (first > last) return;
  ColumnBuffer buffer;
  buffer.Clear(first);
  rows.Reset();
  rows.Bind(1, first).Bind(2, last);
  while (rows.Step()) {
    // A full buffer is tested first, so the row is not taken and opens the next run. Ids 1, 2, 5
    // give the runs 1 to 2 and 5 alone.
    if (buffer.Count() == static_cast<std::size_t>(TrendBlockBeacons) || !buffer.Take(rows)) {
      if (buffer.Count() > 0) visit(buffer.Columns());
      buffer.Clear(rows.Int(0));
      // Cannot be refused: the buffer was just cleared to start at this very id.
      buffer.Take(rows);
    }
  }
  rows.Reset();
  if (buffer.Count() > 0) visit(buffer.Columns());
}

// Looks at the byte lengths and not at count, because ReadBeaconColumns sets count to 4096
// whatever the stored blobs hold. Telemetry must be 4096 * 76 = 311296 bytes.
bool IsWhole(const BeaconColumns& block) {
  const auto count = static_cast<std::size_t>(TrendBlockBeacons);
  return block.telemetry.size() == count * TelemetrySize && block.receivedMs.size() == count * 8 &&
         block.logId.size() == count * 4;
}

}  // namespace

std::span<const std::uint8_t> BeaconColumns::Telemetry(std::size_t i) const {
  return telemetry.subspan(i * TelemetrySize, TelemetrySize);
}
std::int64_t BeaconColumns::ReceivedMs(std::size_t i) const { return GetLittleEndian<std::int64_t>(receivedMs, i); }
std::int32_t BeaconColumns::LogId(std::size_t i) const { return GetLittleEndian<std::int32_t>(logId, i); }

void CreateTrendBlocks(Database& db) { db.Execute(TrendBlocksTable); }

void CompleteTrendBlocks(Database& db) {
  // max(id) is NULL for an empty table; 0 then keeps the loop below from running.
  const std::int64_t lastId = db.QueryInt("SELECT ifnull(max(id), 0) FROM beacons");
  std::set<std::int64_t> made;
  // A block of the wrong length (a damaged file) is made again.
  Statement existing = db.Prepare(
      "SELECT first_id FROM trend_blocks WHERE length(telemetry) = ?1 AND length(received_ms) = ?2"
      " AND length(log_id) = ?3");
  existing.Bind(1, TrendBlockBeacons * static_cast<std::int64_t>(TelemetrySize))
      .Bind(2, TrendBlockBeacons * 8)
      .Bind(3, TrendBlockBeacons * 4);
  while (existing.Step()) made.insert(existing.Int(0));
  Statement rows = db.Prepare(RowsSql);
  Statement insert = db.Prepare(
      "INSERT OR REPLACE INTO trend_blocks (first_id, telemetry, received_ms, log_id) VALUES (?1, ?2, ?3, ?4)");
  ColumnBuffer buffer;
  // Only blocks that end at or before lastId are tried. With lastId 10000 these start at 1 and
  // 4097; the one at 8193 would end at 12288 and has to wait.
  for (std::int64_t first = 1; first + TrendBlockBeacons - 1 <= lastId; first += TrendBlockBeacons) {
    if (made.contains(first)) continue;
    buffer.Clear(first);
    rows.Bind(1, first).Bind(2, first + TrendBlockBeacons - 1);
    bool consecutive = true;
    while (consecutive && rows.Step()) consecutive = buffer.Take(rows);
    rows.Reset();
    const BeaconColumns block = buffer.Columns();
    // A gap between ids shows as a refused row, but ids missing at the end of the range only leave
    // the buffer short, which IsWhole finds.
    if (!consecutive || !IsWhole(block)) continue;  // its rows are read instead
    insert.Bind(1, first).Bind(2, block.telemetry).Bind(3, block.receivedMs).Bind(4, block.logId).Run();
  }
}

void ReadBeaconColumns(Database& db, std::int64_t lastId, const std::function<void(const BeaconColumns&)>& visit) {
  Statement blocks = db.Prepare(
      "SELECT first_id, received_ms, log_id, telemetry FROM trend_blocks WHERE first_id <= ?1 ORDER BY first_id");
  // Leaves out blocks that reach past lastId. For lastId 5000 the limit is 905, so block 1 is used
  // and ids 4097 to 5000 come from the rows.
  blocks.Bind(1, lastId - TrendBlockBeacons + 1);
  Statement rows = db.Prepare(RowsSql);
  std::int64_t next = 1;  // the first id not yet visited
  while (blocks.Step()) {
    // In the order of the row: each column is reached by reading on.
    const auto receivedMs = blocks.Blob(1);
    const auto logId = blocks.Blob(2);
    const BeaconColumns block{blocks.Int(0), static_cast<std::size_t>(TrendBlockBeacons), blocks.Blob(3), receivedMs,
                              logId};
    // A skipped block does not move next, so its ids are read from the rows by the next VisitRows.
    // The test against next also keeps overlapping blocks from visiting a beacon twice.
    if (block.first < next || !IsWhole(block)) continue;
    // Fills the gap before this block first, which keeps the visits in id order; with no gap,
    // first is greater than last and nothing is read.
    VisitRows(rows, next, block.first - 1, visit);
    visit(block);
    next = block.first + TrendBlockBeacons;
  }
  VisitRows(rows, next, lastId, visit);
}

}  // namespace qelta::archive
