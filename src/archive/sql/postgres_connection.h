#pragma once

// The archive on a team's PostgreSQL server, through libpq.

#include <memory>
#include <string>
#include <string_view>

#include "archive/sql/sql_connection.h"

namespace qelta::archive {

// True for a libpq connection URI: "postgresql://..." or "postgres://...".
bool IsPostgresUri(std::string_view location);

// Connects as libpq does (the URI, then PG* environment variables and
// ~/.pgpass for what it leaves out). Throws QeltaError with libpq's reason;
// a password never appears in a message or in What().
std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& uri);

}  // namespace qelta::archive
