#pragma once

#include <span>
#include <string>

#include "archive/archive.h"

namespace qelta::archive {

// The archive at location: a team's PostgreSQL server when it is a libpq
// URI ("postgresql://..." or "postgres://..."), else the SQLite file at
// that path. Any other URI is refused (see ArchivePlaceRefusal), and
// nothing is made for it.
Archive OpenArchive(const std::string& location, ArchiveAccess access = ArchiveAccess::ReadWrite);

// Whether the archive at location already holds every one of the files,
// as a read finds it: an add of those alone has nothing to write, and so
// needs neither the writer's lock nor the whole-file check that opening
// for writing runs. False where a read cannot tell (no archive yet, one to
// upgrade, a damaged one), leaving the add to find out and say so.
bool HoldsAll(const std::string& location, std::span<const SourceFile> files);

}  // namespace qelta::archive
