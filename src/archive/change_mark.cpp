#include "archive/change_mark.h"

#include "archive/archive_schema.h"
#include "archive/sql/sql_connection.h"

namespace qelta::archive {

ChangeMark ReadChangeMark(SqlConnection& sql) {
  if (!HasTable(sql, "logs")) return {};
  // max() and count() over the keys: an index look each.
  const auto statement = sql.Prepare("SELECT (SELECT max(id) FROM receptions), (SELECT count(*) FROM logs)");
  if (!statement->Step()) return {};
  return {statement->OptionalInt(0).value_or(0), statement->Int(1)};
}

}  // namespace qelta::archive
