#include "archive/archive_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/archive_schema.h"
#include "archive/archive_upgrade.h"
#include "archive/sql/sqlite_connection.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

namespace fs = std::filesystem;

// A writer waits this long for another to finish before giving up: adding a
// very long log takes seconds, not minutes.
constexpr int BusyTimeoutMs = 10 * 60 * 1000;

// The SQLite file header fields checked before SQLite itself opens the file.
constexpr std::size_t HeaderSize = 100;
constexpr std::string_view SqliteMagic{"SQLite format 3\0", 16};
constexpr std::size_t UserVersionOffset = 60;
constexpr std::size_t ApplicationIdOffset = 68;

std::string Quote(const std::string& path) { return "'" + path + "'"; }

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::string TooNew(const std::string& path, std::int64_t version) {
  return Quote(path) + ": archive made by a newer QELTA (schema " + std::to_string(version) +
         ", this one reads up to " + std::to_string(CurrentSchemaVersion) + "); left unchanged";
}

// Only writing upgrades: a reader never rewrites the file, so an older
// archive is refused until the next add brings it up to date.
std::string TooOld(const std::string& path, std::int64_t version) {
  return Quote(path) + ": archive made by an older QELTA (schema " + std::to_string(version) +
         "); adding a log upgrades it, reading needs that first; left unchanged";
}

// Reads the header with plain reads, so that a file that is not ours is
// never handed to SQLite for writing. Returns the schema version it names.
int CheckHeader(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw QeltaError(Quote(path) + ": cannot open (" + std::strerror(errno) + ")");
  std::array<std::uint8_t, HeaderSize> header{};
  std::size_t got = 0;
  while (got < header.size()) {
    const ssize_t n = ::read(fd, header.data() + got, header.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < HeaderSize || std::memcmp(header.data(), SqliteMagic.data(), SqliteMagic.size()) != 0) {
    throw QeltaError(Quote(path) + ": not a QELTA archive (not an SQLite database); left unchanged");
  }
  if (BigEndian32(header.data() + ApplicationIdOffset) != ArchiveApplicationId) {
    throw QeltaError(Quote(path) + ": an SQLite database but not a QELTA archive; left unchanged");
  }
  const auto version = static_cast<std::int32_t>(BigEndian32(header.data() + UserVersionOffset));
  if (version > CurrentSchemaVersion) throw QeltaError(TooNew(path, version));
  if (version < 1) throw QeltaError(Quote(path) + ": damaged archive (no schema version); left unchanged");
  return version;
}

// path as a "file:" URI: '%', '?' and '#' would otherwise end the path.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  const std::string absolute = fs::absolute(path).string();
  for (const unsigned char c : absolute) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
      static constexpr char Hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += Hex[c >> 4];
      uri += Hex[c & 0xF];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

// The tables of the archive's own version: rows, but blocks in version 4,
// and the values and meta table since 5.
bool HasTables(Database& db) {
  const auto version = db.QueryInt("PRAGMA user_version");
  const std::string tables = version == 4   ? "'logs', 'beacon_blocks', 'reception_blocks'"
                             : version >= 5 ? "'logs', 'beacons', 'receptions', 'beacon_values', 'meta'"
                                            : "'logs', 'beacons', 'receptions'";
  const auto wanted = static_cast<std::int64_t>(std::count(tables.begin(), tables.end(), ',') + 1);
  return db.QueryInt("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (" + tables + ")") == wanted;
}

// SQLite's check verdict on one line: its lines joined with "; ", without
// the "*** in database main ***" that heads them, as a message is one line.
std::string OneLineVerdict(const std::string& verdict) {
  std::string line;
  std::size_t start = 0;
  while (start <= verdict.size()) {
    std::size_t end = verdict.find('\n', start);
    if (end == std::string::npos) end = verdict.size();
    const std::string_view part = std::string_view(verdict).substr(start, end - start);
    const bool heading = part.starts_with("*** in database ") && part.ends_with(" ***");
    if (!part.empty() && !heading) line += (line.empty() ? "" : "; ") + std::string(part);
    start = end + 1;
  }
  return line.empty() ? "no details" : line;
}

// Whole-file check through SQLite without locks or journal files, as if the
// file were on read-only media: nothing can be written, nothing appears
// beside it. Only when no write-ahead log is pending: then the file alone
// is the archive.
void CheckUntouched(const std::string& path) {
  std::string verdict;
  try {
    Database db(FileUri(path) + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, "");
    Statement check = db.Prepare("PRAGMA quick_check(1)");
    verdict = check.Step() ? check.Text(0) : "no answer";
    if (verdict == "ok" && !HasTables(db)) verdict = "tables missing";
  } catch (const QeltaError& error) {
    // ": reason (SQLite's words)" from the wrapper, without the empty name.
    verdict = std::string(error.what()).substr(2);
  }
  if (verdict != "ok") {
    throw QeltaError(Quote(path) + ": damaged archive (" + OneLineVerdict(verdict) + "); left unchanged");
  }
}

// A new archive is built under a temporary name and linked into place, so
// that a kill while it is made leaves no half-made archive, and two
// programs making it at once both end up with the same one.
void CreateArchive(const std::string& path) {
  const fs::path target(path);
  std::error_code error;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  std::string temp = path + ".new-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw QeltaError(Quote(path) + ": cannot create the archive (" + std::strerror(errno) + ")");
  ::close(fd);
  try {
    SqliteConnection sql(Database(temp, SQLITE_OPEN_READWRITE, Quote(path)));
    // Pages of 16 KiB rather than 4: a fifth off a large add and a tenth
    // off the trends' whole read, while a live pass's commit of a few
    // beacons still writes little. Fixed once the first table is made.
    sql.Execute("PRAGMA page_size = 16384");
    sql.Execute("PRAGMA journal_mode = WAL");
    SqlTransactionScope transaction(sql, SqlTransaction::Write);
    CreateSchema(sql);
    transaction.Commit();
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  const int linked = ::link(temp.c_str(), path.c_str());
  const int linkError = errno;
  ::unlink(temp.c_str());
  if (linked != 0 && linkError != EEXIST) {
    throw QeltaError(Quote(path) + ": cannot create the archive (" + std::strerror(linkError) + ")");
  }
}

void Upgrade(SqliteConnection& sql, const std::string& path) {
  SqlTransactionScope transaction(sql, SqlTransaction::Write);
  const auto version = sql.QueryInt("PRAGMA user_version");
  if (version > CurrentSchemaVersion) throw QeltaError(TooNew(path, version));
  if (version < CurrentSchemaVersion) UpgradeSchema(sql, static_cast<int>(version));
  transaction.Commit();
}

// An upgrade leaves the old tables' pages free inside the file, most of
// its size. They are given back to the system once, right after it; should
// that fail (no room for the copy), the archive is whole all the same and
// the pages are filled by later adds.
void GiveBackFreedPages(Database& db) {
  try {
    db.Execute("VACUUM");
    db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
  } catch (const QeltaError&) {
  }
}

}  // namespace

std::unique_ptr<SqlConnection> OpenArchiveFile(const std::string& path, ArchiveAccess access) {
  if (path.empty()) throw QeltaError("no archive path given");
  std::error_code error;
  if (!fs::exists(path, error) && !error) {
    if (access == ArchiveAccess::Read) throw QeltaError("no archive at " + Quote(path));
    CreateArchive(path);
  }
  const int headerVersion = CheckHeader(path);
  if (access == ArchiveAccess::Read && headerVersion < CurrentSchemaVersion)
    throw ArchiveTooOld(TooOld(path, headerVersion));
  const bool writing = access == ArchiveAccess::ReadWrite;
  if (writing && !fs::exists(path + "-wal", error)) CheckUntouched(path);
  // Read-write even for reading: the last connection to close removes the
  // write-ahead log and its index, which a read-only one would leave.
  Database db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, Quote(path));
  db.SetBusyTimeout(BusyTimeoutMs);
  const auto version = db.QueryInt("PRAGMA user_version");
  if (version > CurrentSchemaVersion) throw QeltaError(TooNew(path, version));
  if (!writing && version < CurrentSchemaVersion) throw ArchiveTooOld(TooOld(path, version));
  if (!writing && !HasTables(db)) throw QeltaError(Quote(path) + ": damaged archive (tables missing); left unchanged");
  // Ours are made in WAL mode; a reader never sets it, as that would write.
  if (writing) db.Execute("PRAGMA journal_mode = WAL");
  // With the write-ahead log, a commit survives a killed program; only a
  // power cut may lose the last ones, never the archive's consistency.
  db.Execute("PRAGMA synchronous = NORMAL");
  // Room for the beacons' key index of a large add: spilled pages cost it most.
  db.Execute("PRAGMA cache_size = -262144");
  // Reading through a mapping rather than a system call per page: several
  // times quicker for the whole-archive reads of trends and exports.
  db.Execute("PRAGMA mmap_size = 4294967296");
  // An add stages its receptions in a temporary table: in memory, not a file.
  db.Execute("PRAGMA temp_store = MEMORY");
  auto sql = std::make_unique<SqliteConnection>(std::move(db));
  if (version < CurrentSchemaVersion || headerVersion < CurrentSchemaVersion) {
    Upgrade(*sql, path);
    GiveBackFreedPages(sql->Db());
  }
  return sql;
}

std::string DefaultArchivePath() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome == '/') return (fs::path(dataHome) / "qelta" / "archive.sqlite").string();
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw QeltaError("no archive path: neither XDG_DATA_HOME nor HOME is set (use --db PATH)");
  return (fs::path(home) / ".local" / "share" / "qelta" / "archive.sqlite").string();
}

}  // namespace qelta::archive
