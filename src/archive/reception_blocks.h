#pragma once

// The receptions, in blocks of up to 4096 of one log each, in the order
// they were archived: a row of reception_blocks holds the beacons' ids,
// their places in the file and their reception times as columns, with the
// earliest and latest known time beside them for the archive's totals. A
// log's last block grows with each batch of a log still being written.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qelta::archive {

class Database;

inline constexpr std::size_t ReceptionBlockSize = 4096;

// One reception as archived.
struct ArchivedReception {
  std::int64_t beaconId = 0;
  std::int64_t logId = 0;
  std::uint64_t position = 0;  // byte offset in a log, line in an export
  std::optional<std::int64_t> receivedMs;
};

void CreateReceptionBlocks(Database& db);

// Appends one log's receptions, inside the caller's transaction.
class ReceptionAppender {
 public:
  ReceptionAppender(Database& db, std::int64_t logId);
  void Add(std::int64_t beaconId, std::uint64_t position, std::optional<std::int64_t> receivedMs);
  // Writes what is held; to be called before the commit.
  void Finish();

 private:
  void Write();

  Database& m_db;
  std::int64_t m_logId;
  std::int64_t m_rowId = 0;  // the row the block replaces, 0: a new row
  std::vector<std::uint8_t> m_beaconIds, m_positions, m_receivedMs;
  std::size_t m_count = 0;
};

// Every reception in the order archived (a log's in the order of its file).
void ForEachReception(Database& db, const std::function<void(const ArchivedReception&)>& visit);

// The log's receptions before a position are dropped.
void DropReceptionsBefore(Database& db, std::int64_t logId, std::uint64_t position);
// Log from's receptions become log to's.
void MoveReceptions(Database& db, std::int64_t from, std::int64_t to);

struct ReceptionTotals {
  std::int64_t count = 0;
  std::optional<std::int64_t> firstMs, lastMs;
};
ReceptionTotals CountReceptions(Database& db);

}  // namespace qelta::archive
