#pragma once

// The archive's logs table: one row per archived file.

#include <cstdint>
#include <utility>

namespace qelta::archive {

class Database;
struct SourceFile;

// The row that holds the file as described (the same path, size,
// modification time and kind), leaving out the row with the id except: its
// id and its size, or an id of 0 when no row holds it.
std::pair<std::int64_t, std::int64_t> FindLogRow(Database& db, const SourceFile& file, std::int64_t except = 0);

// A new row for the file as described, added now; its id.
std::int64_t InsertLogRow(Database& db, const SourceFile& file);

}  // namespace qelta::archive
