#pragma once

// The archive's logs table: one row per archived file.

#include <cstdint>
#include <string_view>
#include <utility>

namespace qelta::archive {

class SqlConnection;
struct SourceFile;

// The row that holds the file as described (the same path, size,
// modification time and kind), leaving out the row with the id except: its
// id and its size, or an id of 0 when no row holds it.
std::pair<std::int64_t, std::int64_t> FindLogRow(SqlConnection& sql, const SourceFile& file, std::int64_t except = 0);

// A new row for the file as described, added now, received by station
// (empty: not known): its id, or 0 when another writer has just added the
// same file.
std::int64_t InsertLogRow(SqlConnection& sql, const SourceFile& file, std::string_view station = {});

}  // namespace qelta::archive
