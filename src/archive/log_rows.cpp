/*
 * Finds and adds rows of logs, where a file counts as the same only if path, size, modification
 * time and kind all agree. Both functions give id 0 for no row, so a caller can look first and
 * then insert.
 */
#include "archive/log_rows.h"

#include <chrono>

#include "archive/archive_types.h"
#include "archive/sql/sql_connection.h"

namespace qelta::archive {

// The row with id except is passed over, so a log can look for a row of the same file other than
// its own.
std::pair<std::int64_t, std::int64_t> FindLogRow(SqlConnection& sql, const SourceFile& file, std::int64_t except) {
  auto same = sql.Prepare(
      "SELECT id, size FROM logs WHERE path = ?1 AND size = ?2 AND mtime_ns = ?3 AND kind = ?4 AND id <> ?5");
  same->Bind(1, std::string_view(file.path)).Bind(2, file.size).Bind(3, file.mtimeNs);
  same->Bind(4, static_cast<std::int64_t>(file.kind)).Bind(5, except);
  if (!same->Step()) return {0, 0};
  return {same->Int(0), same->Int(1)};
}

std::int64_t InsertLogRow(SqlConnection& sql, const SourceFile& file, std::string_view station) {
  const std::int64_t nowMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto add = sql.Prepare(
      "INSERT INTO logs (kind, path, size, mtime_ns, added_ms, station) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
      " ON CONFLICT (path, size, mtime_ns, kind) DO NOTHING RETURNING id");
  add->Bind(1, static_cast<std::int64_t>(file.kind)).Bind(2, std::string_view(file.path)).Bind(3, file.size);
  add->Bind(4, file.mtimeNs).Bind(5, nowMs);
  if (station.empty()) add->BindNull(6);
  else add->Bind(6, station);
  // On a conflict nothing is inserted or returned, so Step finds no row and the id is 0.
  const std::int64_t id = add->Step() ? add->Int(0) : 0;
  add->Reset();
  return id;
}

}  // namespace qelta::archive
