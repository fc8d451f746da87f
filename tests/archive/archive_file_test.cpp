/*
 * Checks what opening an archive does to the SQLite file beneath it, on files spoiled, foreign,
 * outdated or absent. Small helpers make such files with plain SQL or byte edits, going round the
 * archive's own code; a test then opens the path, mostly expects a QeltaError with a given text,
 * and compares bytes and folder listing with those from before. The parameterised fixture runs
 * each bad file through a writing and a reading open. The upgrade tests build older schemas by
 * hand and read them back through the archive, and the last tests cover locations and the default
 * path. Archives are closed before their folder is listed, so journal files of an open connection
 * don't count.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <bit>
#include <functional>
#include <limits>
#include <type_traits>

#include "archive/archive.h"
#include "archive/archive_file.h"
#include "archive/archive_schema.h"
#include "archive/channel_trend.h"
#include "archive/open_archive.h"
#include "archive_fixtures.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs SQL on a file with SQLite directly, as another program would.
void RawSql(const std::string& path, const std::string& sql) {
  // SQLite creates the file if there is none, which is how the cases below get theirs. A failed
  // assertion here returns from this helper only; the calling test runs on, marked as failed.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  // The message is SQLite's own allocation and has to go back through sqlite3_free, which does
  // nothing for the null left when the SQL succeeded.
  sqlite3_free(error);
  sqlite3_close(db);
}

// The first column of a query's first row, read with SQLite directly.
std::int64_t RawInt(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  // Stays -1 when the open, the prepare or the first step fails, so a failure can't pass for one
  // of the counts or versions the tests expect (0, 2, 4).
  std::int64_t value = -1;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  // The statement goes before the connection: sqlite3_close refuses to close one that still has a
  // statement. Finalizing the null of a failed prepare does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// An archive of a few thousand beacons, closed, so its file stands alone.
void MakeArchive(const TempDir& dir, const std::string& path) {
  // The log lands in dir itself, not in the box folder whose listing RefusedFile checks. The fixed
  // seed gives the same beacons on each run, so a damaged page hits the same content.
  testing::WriteGeneratedLog(dir.File("pass.kss"), {.beacons = 3000, .othersRatio = 0.2, .seed = 5});
  Archive archive(path);
  archive.AddLog(dir.File("pass.kss"));
}

// The file's page size, from its header (big-endian at byte 16).
std::size_t PageSize(const std::string& path) {
  const std::string header = ReadFile(path).substr(16, 2);
  // The casts keep a byte of 0x80 or more from turning negative where char is signed. A header of
  // 0x10 0x00 gives 16 * 256 + 0 = 4096.
  return static_cast<unsigned char>(header[0]) * 256u + static_cast<unsigned char>(header[1]);
}

// Puts bytes over the file's content from offset on. The length stays the same only while offset
// plus the bytes lie within the file; an offset past its end throws std::out_of_range.
void Overwrite(const std::string& path, std::size_t offset, const std::string& bytes) {
  std::string content = ReadFile(path);
  content.replace(offset, bytes.size(), bytes);
  WriteFile(path, content);
}

// One bad file: make is given the temporary folder for scratch files and the path at which to
// leave the file, and message is the part of the refusal that tells this case from the others.
struct RefusedCase {
  const char* name;
  std::function<void(const TempDir&, const std::string&)> make;
  const char* message;  // a part of the error
};

// The case's file, alone in a folder of its own, and its bytes.
class RefusedFile : public ::testing::TestWithParam<RefusedCase> {
 protected:
  // The members are initialized before this body runs, so path is ready; the box folder has to
  // exist before make writes into it, and the bytes are taken only once make has closed the file.
  RefusedFile() {
    std::filesystem::create_directories(dir.Path() / "box");
    GetParam().make(dir, path);
    before = ReadFile(path);
  }

  const TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialized in the order of
  // declaration.
  const std::string path = (dir.Path() / "box" / "archive.sqlite").string();
  std::string before;
};

// Nothing is written to a file that is not a sound archive of ours: the
// same bytes afterwards, and no journal files left beside it. The refusal
// is one line, however many lines SQLite's check gave.
TEST_P(RefusedFile, IsLeftByteForByteAndAlone) {
  try {
    // Opened without an access argument, that is for writing, the mode that could change the file
    // by creating tables or upgrading it.
    Archive archive(path);
    FAIL() << "opened";
  } catch (const QeltaError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("'" + path + "': "), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // SQLite's integrity check heads its findings with a line between asterisks; none of that may
    // reach the message.
    EXPECT_EQ(message.find("***"), std::string::npos) << message;
  }
  EXPECT_EQ(ReadFile(path), before);
  // Listing puts a space after each name, so this text means one file and nothing else: a -wal,
  // -shm or -journal file would show up here.
  EXPECT_EQ(testing::Listing(dir.Path() / "box"), "archive.sqlite ");
}

// Reading skips the whole-file check: a damaged page may go unseen until
// the reading meets it, but whatever is read, the file stays as it was,
// nothing is left beside it, and a fault read is a message naming it.
TEST_P(RefusedFile, IsLeftByteForByteAndAloneWhenOnlyRead) {
  // No failure is flagged when the open succeeds, because both outcomes are allowed: either a call
  // throws and the message is checked, or the reads get through and only the unchanged file
  // counts.
  try {
    Archive archive(path, ArchiveAccess::Read);
    archive.Stats();
    const int channels[] = {12};
    ReadTrends(archive, channels);
    archive.ForEachBeacon([](const ArchivedBeacon&) {});
    // An archive opened for reading must refuse an add. EXPECT_THROW catches that error itself, so
    // it does not reach the handler below, which is there for the open and the reads.
    EXPECT_THROW(archive.AddLog(dir.File("pass.kss")), QeltaError);
  } catch (const QeltaError& error) {
    EXPECT_NE(std::string(error.what()).find("'" + path + "': "), std::string::npos) << error.what();
  }
  // Compared as a bool, since EXPECT_EQ would print both whole files on a mismatch.
  EXPECT_TRUE(ReadFile(path) == before) << "the file changed";
  EXPECT_EQ(testing::Listing(dir.Path() / "box"), "archive.sqlite ");
}

// The messages leave out what SQLite words itself, such as the text after "Page 6: ". The empty
// file has its own case because SQLite takes a file of zero length for a valid, empty database, so
// it can't be turned away as no database at all.
const RefusedCase RefusedCases[] = {
    {"TextFile", [](const TempDir&, const std::string& p) { WriteFile(p, "2026-01-01 00:00:00|C0FFEE\n"); },
     "not a QELTA archive (not an SQLite database)"},
    {"EmptyFile", [](const TempDir&, const std::string& p) { WriteFile(p, ""); }, "not a QELTA archive"},
    {"ForeignDatabase",
     [](const TempDir&, const std::string& p) {
       // The table has the name of one of the archive's own, so a matching table name must not be
       // enough to take the file for an archive.
       RawSql(p, "CREATE TABLE beacons (x); INSERT INTO beacons VALUES (1);");
     },
     "an SQLite database but not a QELTA archive"},
    {"ForeignDatabaseInWalMode",
     [](const TempDir&, const std::string& p) { RawSql(p, "PRAGMA journal_mode = WAL; CREATE TABLE t (x);"); },
     "an SQLite database but not a QELTA archive"},
    {"FutureSchema",
     [](const TempDir& d, const std::string& p) {
       // A real archive with only its version raised and a table added: its application id still
       // marks it as ours, so the refusal has to come from 99 being above 5.
       MakeArchive(d, p);
       RawSql(p, "PRAGMA user_version = 99; CREATE TABLE added_later (x);");
     },
     "archive made by a newer QELTA (schema 99, this one reads up to 5)"},
    {"DamagedPage",
     [](const TempDir& d, const std::string& p) {
       MakeArchive(d, p);
       // SQLite numbers pages from 1, so page n starts at (n - 1) * page size. With pages of 4096
       // bytes this overwrites bytes 20480 to 23479, the header of page 6 included, and leaves
       // page 1 intact so that the file is still recognised as an archive.
       Overwrite(p, PageSize(p) * 5, std::string(3000, '\x55'));  // the start of page 6
     },
     "damaged archive (Page 6: "},
    {"Truncated",
     [](const TempDir& d, const std::string& p) {
       MakeArchive(d, p);
       // The first half keeps the database header, so the file still passes for an archive by its
       // id and version while the pages of its second half are gone.
       std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
     },
     "damaged archive"},
    {"TablesMissing",
     [](const TempDir&, const std::string& p) {
       // The id and version are right, and tables with known names exist, but version 4 keeps its
       // data in beacon_blocks and reception_blocks, which are absent.
       RawSql(p, "PRAGMA application_id = " + std::to_string(ArchiveApplicationId) +
                     "; PRAGMA user_version = 4; CREATE TABLE logs (id); CREATE TABLE beacons (id);"
                     " CREATE TABLE receptions (id);");
     },
     "damaged archive (tables missing)"},
    {"TablesMissingInAnOlderVersion",
     [](const TempDir&, const std::string& p) {
       // Version 3 would be upgraded on a writing open, so the missing beacons and receptions must
       // be noticed before the upgrade changes a byte.
       RawSql(p, "PRAGMA application_id = " + std::to_string(ArchiveApplicationId) +
                     "; PRAGMA user_version = 3; CREATE TABLE logs (id);");
     },
     "damaged archive (tables missing)"},
};

// The case's name becomes the end of the test's name, so it has to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Archive, RefusedFile, ::testing::ValuesIn(RefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Version 4's columns: little-endian values one after another, as hex.
template <typename T>
std::string Packed(std::initializer_list<T> values) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (const T value : values) {
    // Works on the value's bits as an unsigned integer of the same width, so that doubles can be
    // shifted too. A type that is neither 4 nor 8 bytes wide does not compile.
    auto bits = std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>>(value);
    // Takes the lowest byte first and, within it, the high digit first: the int32 value 1 becomes
    // 01000000, and the double 20, whose bits are 4034000000000000, becomes 0000000000003440.
    for (std::size_t k = 0; k < sizeof(T); ++k, bits >>= 8) {
      text += Digits[(bits >> 4) & 0xF];
      text += Digits[bits & 0xF];
    }
  }
  return text;
}

// The telemetry part of a frame as hex for an X'...' literal, bytes in their frame order. The
// frame must reach at least to TelemetryOffset + TelemetrySize.
std::string TelemetryHex(const framegen::Bytes& frame) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = TelemetryOffset; i < TelemetryOffset + TelemetrySize; ++i) {
    text += Digits[frame[i] >> 4];
    text += Digits[frame[i] & 0xF];
  }
  return text;
}

// Older archives, made by hand as each version made them: rows (version
// 1 without the beacons' first log and time, 3 with blocks for trends
// beside them) or blocks (version 4). Each is upgraded in place and keeps
// every beacon (with its id), reception and their order, gains the
// beacons' values, and leaves no room behind.
TEST(ArchiveUpgrade, OlderVersionsKeepEverythingAndLookBeaconsUpByBytes) {
  const auto two = testing::Beacon(2), one = testing::Beacon(1);
  // Version 4's blocks have no NULL for a single entry, so this value stands for a missing time;
  // after the upgrade it has to read back as no time at all.
  constexpr std::int64_t Unknown = std::numeric_limits<std::int64_t>::min();
  const std::string logs =
      "CREATE TABLE logs (id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, path TEXT NOT NULL,"
      " size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, added_ms INTEGER NOT NULL,"
      " UNIQUE (path, size, mtime_ns, kind));"
      "INSERT INTO logs VALUES (1, 0, '/a.kss', 10, 1, 0), (2, 1, '/net.txt', 20, 2, 0);";
  // Row tables shared by the cases for versions 1 and 3. Beacon ids 1 and 3 leave a gap that an
  // upgrade must not close, and the last two rows run backwards in time, so the order of ids and
  // the order of times can be told apart.
  const std::string receptions =
      "CREATE TABLE receptions (id INTEGER PRIMARY KEY, beacon_id INTEGER NOT NULL REFERENCES beacons(id),"
      " log_id INTEGER NOT NULL REFERENCES logs(id), position INTEGER NOT NULL, received_ms INTEGER);"
      "INSERT INTO receptions VALUES (1, 1, 1, 0, NULL), (2, 3, 1, 90, NULL),"
      " (3, 1, 2, 4, 1700000005000), (4, 1, 2, 9, 1700000001000);";
  const struct {
    int version;
    std::string tables;
    // Rows keep whatever id they had, here 3. A block stores only its first id and a count, so the
    // second beacon of a block starting at 1 is 2.
    std::int64_t second;  // the id of beacon one
  } cases[] = {
      {1,
       receptions +
           "CREATE TABLE beacons (id INTEGER PRIMARY KEY, telemetry BLOB NOT NULL UNIQUE, sat_time REAL NOT NULL);"
           "INSERT INTO beacons VALUES (1, X'" +
           TelemetryHex(two) + "', 20), (3, X'" + TelemetryHex(one) + "', 10);",
       3},
      {3,
       receptions +
           "CREATE TABLE beacons (id INTEGER PRIMARY KEY, telemetry BLOB NOT NULL, sat_time REAL NOT NULL,"
           " log_id INTEGER NOT NULL REFERENCES logs(id), received_ms INTEGER);"
           "CREATE TABLE trend_blocks (first_id INTEGER PRIMARY KEY, received_ms BLOB NOT NULL,"
           " log_id BLOB NOT NULL, telemetry BLOB NOT NULL);"
           "INSERT INTO beacons VALUES (1, X'" +
           TelemetryHex(two) + "', 20, 1, 1700000001000), (3, X'" + TelemetryHex(one) + "', 10, 1, NULL);",
       3},
      {4,
       "CREATE TABLE beacon_blocks (first_id INTEGER PRIMARY KEY, count INTEGER NOT NULL, received_ms BLOB NOT NULL,"
       " log_id BLOB NOT NULL, sat_time BLOB NOT NULL, telemetry BLOB NOT NULL);"
       "CREATE TABLE reception_blocks (id INTEGER PRIMARY KEY, log_id INTEGER NOT NULL REFERENCES logs(id),"
       " count INTEGER NOT NULL, first_ms INTEGER, last_ms INTEGER, beacon_id BLOB NOT NULL,"
       " position BLOB NOT NULL, received_ms BLOB NOT NULL);"
       "CREATE INDEX reception_blocks_by_log ON reception_blocks (log_id);"
       "INSERT INTO beacon_blocks VALUES (1, 2, X'" +
           Packed<std::int64_t>({1700000001000, Unknown}) + "', X'" + Packed<std::int32_t>({1, 1}) + "', X'" +
           Packed<double>({20, 10}) + "', X'" + TelemetryHex(two) + TelemetryHex(one) +
           "');"
           "INSERT INTO reception_blocks VALUES (1, 1, 2, NULL, NULL, X'" +
           Packed<std::int64_t>({1, 2}) + "', X'" + Packed<std::int64_t>({0, 90}) + "', X'" +
           Packed<std::int64_t>({Unknown, Unknown}) + "'), (2, 2, 2, 1700000001000, 1700000005000, X'" +
           Packed<std::int64_t>({1, 1}) + "', X'" + Packed<std::int64_t>({4, 9}) + "', X'" +
           Packed<std::int64_t>({1700000005000, 1700000001000}) + "');",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const TempDir dir;
    const std::string path = dir.File("old.sqlite");
    RawSql(path, "PRAGMA application_id = " + std::to_string(ArchiveApplicationId) +
                     "; PRAGMA user_version = " + std::to_string(c.version) + ";" + logs + c.tables);
    {
      // Opening for writing does the upgrade. The enclosing scope closes the archive again before
      // the folder is listed.
      Archive archive(path);
      const std::string second = std::to_string(c.second);
      std::vector<std::string> seen;
      archive.ForEachBeacon([&](const ArchivedBeacon& b) {
        // One line per beacon: id, first log, first time or "-", satellite time, and whether the
        // telemetry equals that of the beacon expected under this id, two for id 1 and one for the
        // other.
        seen.push_back(
            std::to_string(b.id) + " " + std::to_string(b.logId) + " " +
            (b.receivedMs ? std::to_string(*b.receivedMs) : "-") + " " + std::to_string(b.satTime) + " " +
            (std::equal(b.telemetry.begin(), b.telemetry.end(), (b.id == 1 ? two : one).begin() + TelemetryOffset)
                 ? "bytes"
                 : "other"));
      });
      // Version 1 has no first log or time, so both must come from the receptions. Beacon 1 has
      // them in logs 1, 2 and 2, with times none, 1700000005000 and 1700000001000: its log is that
      // of the first reception, 1, and its time the earliest known, 1700000001000. The other
      // beacon has no known time and shows "-".
      EXPECT_EQ(seen, (std::vector<std::string>{"1 1 1700000001000 20.000000 bytes", second + " 1 - 10.000000 bytes"}));
      std::vector<std::string> receptions;
      archive.ForEachReception([&](const ArchivedReception& r) {
        receptions.push_back(std::to_string(r.beaconId) + " " + std::to_string(r.logId) + " " +
                             std::to_string(r.position) + " " + std::to_string(r.receivedMs.value_or(-1)));
      });
      // Still in the order they were stored: the reception at 1700000005000 comes before the
      // earlier one at 1700000001000.
      EXPECT_EQ(receptions, (std::vector<std::string>{"1 1 0 -1", second + " 1 90 -1", "1 2 4 1700000005000",
                                                      "1 2 9 1700000001000"}));
      EXPECT_EQ(archive.Db().QueryInt("PRAGMA user_version"), CurrentSchemaVersion);
      // The version is kept twice, in SQLite's header and in the meta table, and an upgrade has to
      // set both.
      EXPECT_EQ(archive.Db().QueryInt("SELECT value FROM meta WHERE name = 'schema_version'"), CurrentSchemaVersion);
      // The older tables hold no such values, so the upgrade itself must have filled in both
      // beacons' rows.
      EXPECT_EQ(archive.Db().QueryInt("SELECT count(*) FROM beacon_values WHERE satellite_time = sat_time"), 2);
      EXPECT_EQ(archive.Db().QueryInt("PRAGMA freelist_count"), 0);  // the old tables' room given back
      const ArchiveStats stats = archive.Stats();
      EXPECT_EQ(stats.receptions, 4);
      EXPECT_EQ(stats.firstReceivedMs, 1700000001000);
      EXPECT_EQ(stats.lastSatTime, 20.0);
      // Beacon 2 is already there under its upgraded row and must be found by its telemetry, while
      // 3 is new: one known, one added.
      testing::WriteFile(dir.File("again.kss"), testing::LogOf({2, 3}));
      const AddReport report = archive.AddLog(dir.File("again.kss"));
      EXPECT_EQ(report.added, 1u);
      EXPECT_EQ(report.known, 1u);
    }
    EXPECT_EQ(testing::Listing(dir.Path()), "again.kss old.sqlite ");
  }
}

// A step that fails (here version 4's blocks that do not hold their
// count) leaves the older archive as it was.
TEST(ArchiveUpgrade, AFailedUpgradeLeavesTheOlderArchive) {
  const TempDir dir;
  const std::string path = dir.File("old.sqlite");
  // The block claims 3 beacons, but each of its columns holds a single byte, where 3 received
  // times alone would take 24.
  RawSql(path, "PRAGMA application_id = " + std::to_string(ArchiveApplicationId) +
                   "; PRAGMA user_version = 4;"
                   "CREATE TABLE logs (id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, path TEXT NOT NULL,"
                   " size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, added_ms INTEGER NOT NULL,"
                   " UNIQUE (path, size, mtime_ns, kind));"
                   "CREATE TABLE beacon_blocks (first_id INTEGER PRIMARY KEY, count INTEGER NOT NULL,"
                   " received_ms BLOB NOT NULL, log_id BLOB NOT NULL, sat_time BLOB NOT NULL, telemetry BLOB NOT NULL);"
                   "CREATE TABLE reception_blocks (id INTEGER PRIMARY KEY, log_id INTEGER NOT NULL, count INTEGER NOT"
                   " NULL, first_ms INTEGER, last_ms INTEGER, beacon_id BLOB NOT NULL, position BLOB NOT NULL,"
                   " received_ms BLOB NOT NULL);"
                   "INSERT INTO beacon_blocks VALUES (1, 3, x'00', x'00', x'00', x'00');");
  try {
    Archive archive(path);
    ADD_FAILURE() << "a damaged archive was upgraded";
  } catch (const QeltaError& error) {
    EXPECT_NE(std::string(error.what()).find("damaged archive (the beacons from 1)"), std::string::npos)
        << error.what();
  }
  // Read with SQLite directly, because opening the archive for writing would start the upgrade
  // again.
  EXPECT_EQ(RawInt(path, "PRAGMA user_version"), 4);
  EXPECT_EQ(RawInt(path, "SELECT count(*) FROM sqlite_master WHERE name IN ('beacon_blocks', 'reception_blocks')"), 2);
  // With the old tables still there and the new ones absent, the upgrade was undone as a whole,
  // including steps that came before the failing one.
  EXPECT_EQ(RawInt(path, "SELECT count(*) FROM sqlite_master WHERE name IN ('beacons', 'meta')"), 0);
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
    // The whole text is compared, as it tells the user both what to do (add a log) and that
    // nothing was changed.
    EXPECT_EQ(std::string(error.what()), "'" + path +
                                             "': archive made by an older QELTA (schema 3); adding a log "
                                             "upgrades it, reading needs that first; left unchanged");
  }
  EXPECT_TRUE(ReadFile(path) == before) << "the file changed";
  EXPECT_EQ(testing::Listing(dir.Path()), "old.sqlite ");
  {
    Archive archive(path);  // for writing: upgraded
  }
  // The same reading open that was refused above succeeds now that the writing open, closed by its
  // scope, has brought the schema up to date.
  Archive archive(path, ArchiveAccess::Read);
  EXPECT_EQ(archive.Stats().beacons, 1);
}

// Reading never makes an archive, nor the folders on the way to one.
TEST(ArchiveFile, ReadingWhereThereIsNoArchiveMakesNothing) {
  const TempDir dir;
  // One path lies in a folder that exists, the other under folders that don't, so that both the
  // file and its parent folders are covered.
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

// A location that starts as another URI would do is no path: refused by
// its name (without its password), and nothing is made for it where a
// relative path would be.
TEST(ArchiveFile, ALocationOfAnotherSchemeIsRefusedAndMakesNothing) {
  const TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  // The shown form drops only the password with its colon: station:PW@ becomes station@, and the
  // host, path and query stay as given. A location without a password is shown unchanged.
  const struct {
    const char* location;
    const char* shown;
  } cases[] = {
      {"POSTGRESQL://station:PW@/team?host=/tmp/x", "POSTGRESQL://station@/team?host=/tmp/x"},
      {"Postgres://station@/team", "Postgres://station@/team"},
      {"mysql://station:PW@db/team", "mysql://station@db/team"},
      {"sqlite:///tmp/archive.sqlite", "sqlite:///tmp/archive.sqlite"},
      {"file:///tmp/archive.sqlite", "file:///tmp/archive.sqlite"},
      {"svn+ssh://station@host/archive", "svn+ssh://station@host/archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    for (const ArchiveAccess access : {ArchiveAccess::ReadWrite, ArchiveAccess::Read}) {
      try {
        OpenArchive(c.location, access);
        ADD_FAILURE() << "opened";
      } catch (const QeltaError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'" + std::string(c.shown) + "': not an archive place (a file path, or a postgresql:// URI)");
      }
    }
    // Here a bad location is answered with false instead of an error, even when asked about an
    // empty list, for which "all" would otherwise hold.
    EXPECT_FALSE(HoldsAll(c.location, {}));
    EXPECT_EQ(testing::Listing(dir.Path()), "");
  }
  // The current folder belongs to the whole process, so it is put back for later tests, and before
  // dir goes out of scope.
  std::filesystem::current_path(before);
}

// Keeps an environment variable's value and puts it back when the scope ends, so that a test may
// change it freely. A variable that was unset is unset again, not left empty.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const char* name) : m_name(name) {
    // Copied into a string, since a later setenv or unsetenv may invalidate the pointer getenv
    // returns.
    if (const char* value = std::getenv(name)) m_value = value;
  }
  ~EnvironmentGuard() {
    if (m_value) ::setenv(m_name, m_value->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
  const char* m_name;
  std::optional<std::string> m_value;
};

TEST(ArchivePath, FollowsXdgDataHomeElseHomeAndCreatesTheFolders) {
  // Both guards stand before the first setenv, so they hold the original values and restore them
  // even if a check below throws.
  const EnvironmentGuard xdg("XDG_DATA_HOME"), home("HOME");
  const TempDir dir;
  ::setenv("XDG_DATA_HOME", dir.File("data/deeper").c_str(), 1);
  ::setenv("HOME", dir.File("home").c_str(), 1);
  // The expected path changes with each setenv in this test, so DefaultArchivePath has to look at
  // the environment on each call and not remember its first answer.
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
  // With neither variable set there is no folder to build a path from, and that is an error, not a
  // path relative to the current folder.
  EXPECT_THROW(DefaultArchivePath(), QeltaError);
}

}  // namespace
}  // namespace qelta::archive
