/*
 * Chooses the engine by the form of the location, and tells whether files are archived by opening
 * that place for reading and looking up each file's row.
 */
#include "archive/open_archive.h"

#include "archive/log_rows.h"
#include "archive/sql/postgres_connection.h"
#include "model/error.h"

namespace qelta::archive {

Archive OpenArchive(const std::string& location, ArchiveAccess access) {
  // Comes first because whatever is not a PostgreSQL URI is opened below as a file path.
  if (std::string refusal = ArchivePlaceRefusal(location); !refusal.empty()) throw QeltaError(refusal);
  if (IsPostgresUri(location)) return Archive(ConnectPostgres(location), access);
  return Archive(location, access);
}

bool HoldsAll(const std::string& location, std::span<const SourceFile> files) {
  try {
    Archive archive = OpenArchive(location, ArchiveAccess::Read);
    for (const SourceFile& file : files) {
      if (FindLogRow(archive.Db(), file).first == 0) return false;
    }
    return true;
  } catch (const QeltaError&) {
    return false;
  }
}

}  // namespace qelta::archive
