#include "archive/growing_log.h"

#include <algorithm>

#include "archive/archive_types.h"
#include "archive/log_rows.h"
#include "archive/sql/sql_connection.h"

namespace qelta::archive {

void GrowingLog::Place(SqlConnection& sql, const SourceFile& now) {
  if (m_logId != 0) return;
  if (const auto [id, size] = FindLogRow(sql, now); id != 0) {
    m_logId = id;
    m_archivedBelow = static_cast<std::uint64_t>(size);
    return;
  }
  m_logId = InsertLogRow(sql, now);
  // Another writer has just added the same file: the batch runs again and
  // finds its row.
  if (m_logId == 0) throw SqlConflict(sql.What() + ": the log was archived meanwhile");
}

bool GrowingLog::Takes(std::uint64_t position) {
  m_received = std::max(m_received, position + 1);
  return position >= m_archivedBelow;
}

void GrowingLog::Describe(SqlConnection& sql, const SourceFile& now) {
  if (static_cast<std::uint64_t>(now.size) < m_received) return;  // the next batch tells
  if (const auto [id, size] = FindLogRow(sql, now, m_logId); id != 0) {
    MergeInto(sql, id, size);
    return;
  }
  auto update = sql.Prepare("UPDATE logs SET size = ?2, mtime_ns = ?3 WHERE id = ?1");
  update->Bind(1, m_logId).Bind(2, now.size).Bind(3, now.mtimeNs).Run();
}

// The other row holds the same file, every reception before its size
// included: this log's receptions before that are dropped as repeats, the
// rest and the beacons first found here move over.
void GrowingLog::MergeInto(SqlConnection& sql, std::int64_t logId, std::int64_t size) {
  auto drop = sql.Prepare("DELETE FROM receptions WHERE log_id = ?1 AND position < ?2");
  drop->Bind(1, m_logId).Bind(2, size).Run();
  auto moveReceptions = sql.Prepare("UPDATE receptions SET log_id = ?2 WHERE log_id = ?1");
  moveReceptions->Bind(1, m_logId).Bind(2, logId).Run();
  auto moveFirstLogs = sql.Prepare("UPDATE beacons SET log_id = ?2 WHERE log_id = ?1");
  moveFirstLogs->Bind(1, m_logId).Bind(2, logId).Run();
  auto row = sql.Prepare("DELETE FROM logs WHERE id = ?1");
  row->Bind(1, m_logId).Run();
  m_logId = logId;
  m_archivedBelow = std::max(m_archivedBelow, static_cast<std::uint64_t>(size));
}

}  // namespace qelta::archive
