#include "archive/log_rows.h"

#include <chrono>

#include "archive/archive_types.h"
#include "archive/sqlite_db.h"

namespace qelta::archive {

std::pair<std::int64_t, std::int64_t> FindLogRow(Database& db, const SourceFile& file, std::int64_t except) {
  Statement same = db.Prepare(
      "SELECT id, size FROM logs WHERE path = ?1 AND size = ?2 AND mtime_ns = ?3 AND kind = ?4 AND id != ?5");
  same.Bind(1, file.path).Bind(2, file.size).Bind(3, file.mtimeNs).Bind(4, static_cast<std::int64_t>(file.kind));
  same.Bind(5, except);
  if (!same.Step()) return {0, 0};
  return {same.Int(0), same.Int(1)};
}

std::int64_t InsertLogRow(Database& db, const SourceFile& file) {
  const std::int64_t nowMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  Statement add = db.Prepare("INSERT INTO logs (kind, path, size, mtime_ns, added_ms) VALUES (?1, ?2, ?3, ?4, ?5)");
  add.Bind(1, static_cast<std::int64_t>(file.kind)).Bind(2, file.path).Bind(3, file.size).Bind(4, file.mtimeNs);
  add.Bind(5, nowMs).Run();
  return db.LastInsertId();
}

}  // namespace qelta::archive
