#pragma once

#include <memory>
#include <string>

#include "archive/sql/sql_connection.h"
#include "model/error.h"

namespace qelta::archive {

enum class ArchiveAccess { ReadWrite, Read };

// An archive of an older schema opened for reading: only an add upgrades
// it, so it is a place to add to but not yet to read.
class ArchiveTooOld : public QeltaError {
 public:
  using QeltaError::QeltaError;
};

// The archive at path. For writing: created (with its folders) when there
// is none, upgraded in one transaction when it is of an older schema. For
// reading: never created nor upgraded; no archive at path, or one of an
// older schema, is refused with a QeltaError and nothing made. A file that
// is not an archive or comes from a newer program is refused with a
// QeltaError before anything is written, so it is never changed, and no
// journal files are made beside it.
//
// For writing, the whole file is checked first, so a damaged one is
// refused the same way. Reading alone cannot change the file, so it skips
// that check (seconds on a large archive): damage is reported by SQLite
// where the reading meets it.
std::unique_ptr<SqlConnection> OpenArchiveFile(const std::string& path,
                                               ArchiveAccess access = ArchiveAccess::ReadWrite);

// The default archive: $XDG_DATA_HOME/qelta/archive.sqlite, else
// ~/.local/share/qelta/archive.sqlite. Throws QeltaError when neither
// XDG_DATA_HOME nor HOME is set.
std::string DefaultArchivePath();

}  // namespace qelta::archive
