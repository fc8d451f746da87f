#pragma once

#include <string>

#include "archive/sqlite_db.h"

namespace qelta::archive {

// The archive at path, ready for reading and writing: created (with its
// folders) when there is none, upgraded in one transaction when it is of an
// older schema. A file that is not an archive, is damaged or comes from a
// newer program is refused with a QeltaError before anything is written,
// so it is never changed, and no journal files are made beside it.
Database OpenArchiveFile(const std::string& path);

// The default archive: $XDG_DATA_HOME/qelta/archive.sqlite, else
// ~/.local/share/qelta/archive.sqlite. Throws QeltaError when neither
// XDG_DATA_HOME nor HOME is set.
std::string DefaultArchivePath();

}  // namespace qelta::archive
