#include "archive/growing_log.h"

#include <algorithm>

#include "archive/archive_types.h"
#include "archive/log_rows.h"
#include "archive/sqlite_db.h"
#include "archive/beacon_blocks.h"
#include "archive/reception_blocks.h"

namespace qelta::archive {
void GrowingLog::Place(Database& db, const SourceFile& now) {
  if (m_logId != 0) return;
  if (const auto [id, size] = FindLogRow(db, now); id != 0) {
    m_logId = id;
    m_archivedBelow = static_cast<std::uint64_t>(size);
    return;
  }
  m_logId = InsertLogRow(db, now);
}

bool GrowingLog::Takes(std::uint64_t position) {
  m_received = std::max(m_received, position + 1);
  return position >= m_archivedBelow;
}

void GrowingLog::Describe(Database& db, const SourceFile& now) {
  if (static_cast<std::uint64_t>(now.size) < m_received) return;  // the next batch tells
  if (const auto [id, size] = FindLogRow(db, now, m_logId); id != 0) {
    MergeInto(db, id, size);
    return;
  }
  Statement update = db.Prepare("UPDATE logs SET size = ?2, mtime_ns = ?3 WHERE id = ?1");
  update.Bind(1, m_logId).Bind(2, now.size).Bind(3, now.mtimeNs).Run();
}

// The other row holds the same file, every reception before its size
// included: this log's receptions before that are dropped as repeats, the
// rest and the beacons first found here move over.
void GrowingLog::MergeInto(Database& db, std::int64_t logId, std::int64_t size) {
  DropReceptionsBefore(db, m_logId, static_cast<std::uint64_t>(size));
  MoveReceptions(db, m_logId, logId);
  MoveFirstLog(db, m_logId, logId);
  Statement row = db.Prepare("DELETE FROM logs WHERE id = ?1");
  row.Bind(1, m_logId).Run();
  m_logId = logId;
  m_archivedBelow = std::max(m_archivedBelow, static_cast<std::uint64_t>(size));
}

}  // namespace qelta::archive
