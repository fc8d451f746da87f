#include "archive/open_archive.h"

#include <string_view>

#include "model/error.h"

namespace qelta::archive {
namespace {

bool IsServerUri(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

}  // namespace

Archive OpenArchive(const std::string& location, ArchiveAccess access) {
  if (IsServerUri(location)) {
    // The PostgreSQL connection is linked in separately; until it is, a
    // server's URI is refused rather than taken for a file name.
    throw QeltaError("'" + location + "': this QELTA cannot connect to a PostgreSQL server");
  }
  return Archive(location, access);
}

}  // namespace qelta::archive
