#pragma once

#include <string>

#include "archive/archive.h"

namespace qelta::archive {

// The archive at location: a team's PostgreSQL server when it is a libpq
// URI ("postgresql://..." or "postgres://..."), else the SQLite file at
// that path.
Archive OpenArchive(const std::string& location, ArchiveAccess access = ArchiveAccess::ReadWrite);

}  // namespace qelta::archive
