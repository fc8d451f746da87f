/*
 * Chooses the storage engine by the form of the location; access is handed on unchanged either
 * way.
 */
#include "archive/open_archive.h"

#include "archive/sql/postgres_connection.h"

namespace qelta::archive {

Archive OpenArchive(const std::string& location, ArchiveAccess access) {
  if (IsPostgresUri(location)) return Archive(ConnectPostgres(location), access);
  return Archive(location, access);
}

}  // namespace qelta::archive
