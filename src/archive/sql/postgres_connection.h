#pragma once

// The archive on a team's PostgreSQL server, through libpq.

#include <memory>
#include <string>
#include <string_view>

#include "archive/sql/sql_connection.h"

namespace qelta::archive {

// True for a libpq connection URI: "postgresql://..." or "postgres://...".
bool IsPostgresUri(std::string_view location);

// Empty when location may name an archive: a libpq URI, or anything that
// does not start like a URI (a file's path). Else why not, in one line
// that names it without its password: another scheme ("mysql://",
// "sqlite:///", "file:///", or "POSTGRESQL://", which libpq does not take)
// would otherwise be taken for a path, and its folders made.
std::string ArchivePlaceRefusal(std::string_view location);

// Connects as libpq does (the URI, then PG* environment variables and
// ~/.pgpass for what it leaves out). Throws QeltaError with libpq's reason,
// or ArchivePlaceRefusal's; a password never appears in a message or in
// What().
std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& uri);

}  // namespace qelta::archive
