#include "ui/archive/archive_probe.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "archive/archive.h"
#include "archive/archive_schema.h"
#include "archive/sql/postgres_connection.h"
#include "ui/common/archive_location.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

namespace fs = std::filesystem;
using Finding = ArchiveProbe::Finding;

QString ErrnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

ArchiveProbe ProbeServer(const std::string& uri) {
  std::unique_ptr<archive::SqlConnection> sql = archive::ConnectPostgres(uri);
  if (!archive::HasTable(*sql, "logs")) return {Finding::Nothing, {}};
  archive::Archive archive(std::move(sql), archive::ArchiveAccess::Read);
  return {Finding::Archive, {}};
}

// A file that is not there yet is made, with its folders, by the first
// add: where a folder is needed, nothing else may stand.
ArchiveProbe ProbeFile(const std::string& path) {
  std::error_code error;
  if (fs::exists(path, error) || error) {
    try {
      archive::Archive archive(path, archive::ArchiveAccess::Read);
    } catch (const archive::ArchiveTooOld&) {
      return {Finding::Older, {}};
    }
    return {Finding::Archive, {}};
  }
  fs::path folder = fs::absolute(path, error).parent_path();
  while (!fs::exists(folder, error) && folder != folder.parent_path()) folder = folder.parent_path();
  if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
    return {Finding::Unusable, QStringLiteral("'%1' is not a folder").arg(FromPathString(folder.string()))};
  }
  // The first add must be able to make something there: a folder made and
  // taken away again says so whoever runs it, where permissions alone
  // would not (read-only media, the system's own folders).
  std::string trial = (folder / ".qelta-place-XXXXXX").string();
  if (::mkdtemp(trial.data()) == nullptr) {
    return {Finding::Unusable,
            QStringLiteral("nothing can be made in '%1' (%2)").arg(FromPathString(folder.string()), ErrnoText(errno))};
  }
  ::rmdir(trial.c_str());
  return {Finding::Nothing, {}};
}

}  // namespace

ArchiveProbe ProbeArchive(const QString& location) {
  try {
    const std::string where = ToLocationString(location);
    return IsServerLocation(location) ? ProbeServer(where) : ProbeFile(where);
  } catch (const std::exception& e) {
    return {Finding::Unusable, WithoutPasswordsOf(location, QString::fromStdString(e.what()))};
  }
}

}  // namespace qelta::ui
