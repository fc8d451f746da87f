#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "archive/archive.h"
#include "archive/archive_file.h"
#include "archive/archive_schema.h"
#include "archive/channel_trend.h"
#include "archive_fixtures.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs SQL on a file with SQLite directly, as another program would.
void RawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// An archive of a few thousand beacons, closed, so its file stands alone.
void MakeArchive(const TempDir& dir, const std::string& path) {
  testing::WriteGeneratedLog(dir.File("pass.kss"), {.beacons = 3000, .othersRatio = 0.2, .seed = 5});
  Archive archive(path);
  archive.AddLog(dir.File("pass.kss"));
}

void Overwrite(const std::string& path, std::size_t offset, const std::string& bytes) {
  std::string content = ReadFile(path);
  content.replace(offset, bytes.size(), bytes);
  WriteFile(path, content);
}

struct RefusedCase {
  const char* name;
  std::function<void(const TempDir&, const std::string&)> make;
  const char* message;  // a part of the error
};

// The case's file, alone in a folder of its own, and its bytes.
class RefusedFile : public ::testing::TestWithParam<RefusedCase> {
 protected:
  RefusedFile() {
    std::filesystem::create_directories(dir.Path() / "box");
    GetParam().make(dir, path);
    before = ReadFile(path);
  }

  const TempDir dir;
  const std::string path = (dir.Path() / "box" / "archive.sqlite").string();
  std::string before;
};

// Nothing is written to a file that is not a sound archive of ours: the
// same bytes afterwards, and no journal files left beside it.
TEST_P(RefusedFile, IsLeftByteForByteAndAlone) {
  try {
    Archive archive(path);
    FAIL() << "opened";
  } catch (const QeltaError& error) {
    EXPECT_NE(std::string(error.what()).find("'" + path + "': "), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(testing::Listing(dir.Path() / "box"), "archive.sqlite ");
}

// Reading skips the whole-file check: a damaged page may go unseen until
// the reading meets it, but whatever is read, the file stays as it was,
// nothing is left beside it, and a fault read is a message naming it.
TEST_P(RefusedFile, IsLeftByteForByteAndAloneWhenOnlyRead) {
  try {
    Archive archive(path, ArchiveAccess::Read);
    archive.Stats();
    const int channels[] = {12};
    ReadTrends(archive, channels);
    archive.ForEachBeacon([](const ArchivedBeacon&) {});
    EXPECT_THROW(archive.AddLog(dir.File("pass.kss")), QeltaError);
  } catch (const QeltaError& error) {
    EXPECT_NE(std::string(error.what()).find("'" + path + "': "), std::string::npos) << error.what();
  }
  EXPECT_TRUE(ReadFile(path) == before) << "the file changed";
  EXPECT_EQ(testing::Listing(dir.Path() / "box"), "archive.sqlite ");
}

const RefusedCase RefusedCases[] = {
    {"TextFile", [](const TempDir&, const std::string& p) { WriteFile(p, "2026-01-01 00:00:00|C0FFEE\n"); },
     "not a QELTA archive (not an SQLite database)"},
    {"EmptyFile", [](const TempDir&, const std::string& p) { WriteFile(p, ""); }, "not a QELTA archive"},
    {"ForeignDatabase",
     [](const TempDir&, const std::string& p) {
       RawSql(p, "CREATE TABLE beacons (x); INSERT INTO beacons VALUES (1);");
     },
     "an SQLite database but not a QELTA archive"},
    {"ForeignDatabaseInWalMode",
     [](const TempDir&, const std::string& p) { RawSql(p, "PRAGMA journal_mode = WAL; CREATE TABLE t (x);"); },
     "an SQLite database but not a QELTA archive"},
    {"FutureSchema",
     [](const TempDir& d, const std::string& p) {
       MakeArchive(d, p);
       RawSql(p, "PRAGMA user_version = 99; CREATE TABLE added_later (x);");
     },
     "archive made by a newer QELTA (schema 99, this one reads up to 4)"},
    {"DamagedPage",
     [](const TempDir& d, const std::string& p) {
       MakeArchive(d, p);
       Overwrite(p, 4096 * 5, std::string(3000, '\x55'));
     },
     "damaged archive"},
    {"Truncated",
     [](const TempDir& d, const std::string& p) {
       MakeArchive(d, p);
       std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
     },
     "damaged archive"},
    {"TablesMissing",
     [](const TempDir&, const std::string& p) {
       RawSql(p, "PRAGMA application_id = " + std::to_string(ArchiveApplicationId) +
                     "; PRAGMA user_version = 4; CREATE TABLE logs (id); CREATE TABLE beacons (id);"
                     " CREATE TABLE receptions (id);");
     },
     "damaged archive (tables missing)"},
    {"TablesMissingInAnOlderVersion",
     [](const TempDir&, const std::string& p) {
       RawSql(p, "PRAGMA application_id = " + std::to_string(ArchiveApplicationId) +
                     "; PRAGMA user_version = 3; CREATE TABLE logs (id);");
     },
     "damaged archive (tables missing)"},
};

INSTANTIATE_TEST_SUITE_P(Archive, RefusedFile, ::testing::ValuesIn(RefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Older archives kept a row per beacon and per reception (the first version
// without the beacons' first log and time, the third with blocks for
// trends beside them). Each is upgraded in place and keeps every beacon,
// reception and their order; a gap in the ids closes up, the receptions
// following their beacon; the old tables leave no room behind.
TEST(ArchiveUpgrade, OlderVersionsKeepEverythingAndLookBeaconsUpByBytes) {
  const auto two = testing::Beacon(2), one = testing::Beacon(1);
  auto hex = [](const framegen::Bytes& frame) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text = "X'";
    for (std::size_t i = TelemetryOffset; i < TelemetryOffset + TelemetrySize; ++i) {
      text += Digits[frame[i] >> 4];
      text += Digits[frame[i] & 0xF];
    }
    return text + "'";
  };
  const std::string logs =
      "CREATE TABLE logs (id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, path TEXT NOT NULL,"
      " size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, added_ms INTEGER NOT NULL,"
      " UNIQUE (path, size, mtime_ns, kind));"
      "CREATE TABLE receptions (id INTEGER PRIMARY KEY, beacon_id INTEGER NOT NULL REFERENCES beacons(id),"
      " log_id INTEGER NOT NULL REFERENCES logs(id), position INTEGER NOT NULL, received_ms INTEGER);"
      "INSERT INTO logs VALUES (1, 0, '/a.kss', 10, 1, 0), (2, 1, '/net.txt', 20, 2, 0);";
  const struct {
    int version;
    std::string tables;
  } cases[] = {
      {1,
       "CREATE TABLE beacons (id INTEGER PRIMARY KEY, telemetry BLOB NOT NULL UNIQUE, sat_time REAL NOT NULL);"
       "INSERT INTO beacons VALUES (1, " +
           hex(two) + ", 20), (3, " + hex(one) + ", 10);"},
      {3,
       "CREATE TABLE beacons (id INTEGER PRIMARY KEY, telemetry BLOB NOT NULL, sat_time REAL NOT NULL,"
       " log_id INTEGER NOT NULL REFERENCES logs(id), received_ms INTEGER);"
       "CREATE TABLE trend_blocks (first_id INTEGER PRIMARY KEY, received_ms BLOB NOT NULL,"
       " log_id BLOB NOT NULL, telemetry BLOB NOT NULL);"
       "INSERT INTO beacons VALUES (1, " +
           hex(two) + ", 20, 1, 1700000001000), (3, " + hex(one) + ", 10, 1, NULL);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const TempDir dir;
    const std::string path = dir.File("old.sqlite");
    RawSql(path, "PRAGMA application_id = " + std::to_string(ArchiveApplicationId) +
                     "; PRAGMA user_version = " + std::to_string(c.version) + ";" + logs + c.tables +
                     "INSERT INTO receptions VALUES (1, 1, 1, 0, NULL), (2, 3, 1, 90, NULL),"
                     " (3, 1, 2, 4, 1700000005000), (4, 1, 2, 9, 1700000001000);");
    {
      Archive archive(path);
      std::vector<std::string> seen;
      archive.ForEachBeacon([&](const ArchivedBeacon& b) {
        seen.push_back(
            std::to_string(b.id) + " " + std::to_string(b.logId) + " " +
            (b.receivedMs ? std::to_string(*b.receivedMs) : "-") + " " + std::to_string(b.satTime) + " " +
            (std::equal(b.telemetry.begin(), b.telemetry.end(), (b.id == 1 ? two : one).begin() + TelemetryOffset)
                 ? "bytes"
                 : "other"));
      });
      EXPECT_EQ(seen, (std::vector<std::string>{"1 1 1700000001000 20.000000 bytes", "2 1 - 10.000000 bytes"}));
      std::vector<std::string> receptions;
      archive.ForEachReception([&](const ArchivedReception& r) {
        receptions.push_back(std::to_string(r.beaconId) + " " + std::to_string(r.logId) + " " +
                             std::to_string(r.position) + " " + std::to_string(r.receivedMs.value_or(-1)));
      });
      EXPECT_EQ(receptions,
                (std::vector<std::string>{"1 1 0 -1", "2 1 90 -1", "1 2 4 1700000005000", "1 2 9 1700000001000"}));
      EXPECT_EQ(archive.Db().QueryInt("PRAGMA user_version"), CurrentSchemaVersion);
      EXPECT_EQ(archive.Db().QueryInt("PRAGMA freelist_count"), 0);  // the old tables' room given back
      const ArchiveStats stats = archive.Stats();
      EXPECT_EQ(stats.receptions, 4);
      EXPECT_EQ(stats.firstReceivedMs, 1700000001000);
      EXPECT_EQ(stats.lastSatTime, 20.0);
      testing::WriteFile(dir.File("again.kss"), testing::LogOf({2, 3}));
      const AddReport report = archive.AddLog(dir.File("again.kss"));
      EXPECT_EQ(report.added, 1u);
      EXPECT_EQ(report.known, 1u);
    }
    EXPECT_EQ(testing::Listing(dir.Path()), "again.kss old.sqlite ");
  }
}

// Only writing upgrades. Reading an older archive (the stats, an export, the
// Trends window) says it must be upgraded and leaves it byte for byte; the
// next add upgrades it.
TEST(ArchiveUpgrade, ReadingAnOlderArchiveLeavesItByteForByte) {
  const TempDir dir;
  const std::string path = dir.File("old.sqlite");
  RawSql(path, "PRAGMA application_id = " + std::to_string(ArchiveApplicationId) +
                   "; PRAGMA user_version = 3;"
                   "CREATE TABLE logs (id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, path TEXT NOT NULL,"
                   " size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, added_ms INTEGER NOT NULL,"
                   " UNIQUE (path, size, mtime_ns, kind));"
                   "CREATE TABLE beacons (id INTEGER PRIMARY KEY, telemetry BLOB NOT NULL, sat_time REAL NOT NULL,"
                   " log_id INTEGER NOT NULL REFERENCES logs(id), received_ms INTEGER);"
                   "CREATE TABLE receptions (id INTEGER PRIMARY KEY, beacon_id INTEGER NOT NULL REFERENCES beacons(id),"
                   " log_id INTEGER NOT NULL REFERENCES logs(id), position INTEGER NOT NULL, received_ms INTEGER);"
                   "INSERT INTO logs VALUES (1, 0, '/a.kss', 10, 1, 0);"
                   "INSERT INTO beacons VALUES (1, zeroblob(76), 20, 1, NULL);"
                   "INSERT INTO receptions VALUES (1, 1, 1, 0, NULL);");
  const std::string before = ReadFile(path);
  try {
    Archive archive(path, ArchiveAccess::Read);
    ADD_FAILURE() << "an older archive was opened for reading";
  } catch (const QeltaError& error) {
    EXPECT_EQ(std::string(error.what()), "'" + path +
                                             "': archive made by an older QELTA (schema 3); adding a log "
                                             "upgrades it, reading needs that first; left unchanged");
  }
  EXPECT_TRUE(ReadFile(path) == before) << "the file changed";
  EXPECT_EQ(testing::Listing(dir.Path()), "old.sqlite ");
  {
    Archive archive(path);  // for writing: upgraded
  }
  Archive archive(path, ArchiveAccess::Read);
  EXPECT_EQ(archive.Stats().beacons, 1);
}

// Reading never makes an archive, nor the folders on the way to one.
TEST(ArchiveFile, ReadingWhereThereIsNoArchiveMakesNothing) {
  const TempDir dir;
  for (const std::string& path : {dir.File("archive.sqlite"), dir.File("no/such/archive.sqlite")}) {
    try {
      Archive archive(path, ArchiveAccess::Read);
      ADD_FAILURE() << "opened " << path;
    } catch (const QeltaError& error) {
      EXPECT_EQ(std::string(error.what()), "no archive at '" + path + "'");
    }
    EXPECT_EQ(testing::Listing(dir.Path()), "");
  }
}

class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const char* name) : m_name(name) {
    if (const char* value = std::getenv(name)) m_value = value;
  }
  ~EnvironmentGuard() {
    if (m_value) ::setenv(m_name, m_value->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_value;
};

TEST(ArchivePath, FollowsXdgDataHomeElseHomeAndCreatesTheFolders) {
  const EnvironmentGuard xdg("XDG_DATA_HOME"), home("HOME");
  const TempDir dir;
  ::setenv("XDG_DATA_HOME", dir.File("data/deeper").c_str(), 1);
  ::setenv("HOME", dir.File("home").c_str(), 1);
  EXPECT_EQ(DefaultArchivePath(), dir.File("data/deeper/qelta/archive.sqlite"));
  { Archive archive(DefaultArchivePath()); }
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("data/deeper/qelta/archive.sqlite")));
  EXPECT_EQ(testing::Listing(dir.Path() / "data/deeper/qelta"), "archive.sqlite ");
  // A relative XDG_DATA_HOME is to be ignored, as an empty one.
  for (const char* value : {"", "relative/data"}) {
    ::setenv("XDG_DATA_HOME", value, 1);
    EXPECT_EQ(DefaultArchivePath(), dir.File("home/.local/share/qelta/archive.sqlite")) << value;
  }
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_THROW(DefaultArchivePath(), QeltaError);
}

}  // namespace
}  // namespace qelta::archive
