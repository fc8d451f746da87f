#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "archive/archive_schema.h"
#include "temp_dir.h"

// The archives in tests/data/archives stand for what each schema version
// wrote; the upgrade tests trust them. These checks keep them honest: each is
// a whole archive of its version, made from the inputs kept beside it.
namespace qelta::archive {
namespace {

using testing::ReadFile;
using testing::TempDir;

const std::string Folder = std::string(QELTA_TEST_DATA_DIR) + "/archives/";

// The first column of every row of a query, one line each.
std::string Column(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
  std::string lines;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    lines += std::string(text ? reinterpret_cast<const char*>(text) : "NULL") + "\n";
  }
  sqlite3_finalize(statement);
  return lines;
}

// The logs table as it must read: the three inputs in the order added, with
// the sizes of the files kept beside the archives and the fixed mtime.
std::string ExpectedLogs() {
  std::string lines;
  int kind = 0;
  for (const char* name : {"small_pass.kss", "second_pass.kss", "network.txt"}) {
    const auto size = std::filesystem::file_size(Folder + "inputs/" + name);
    if (std::string(name) == "network.txt") kind = 1;
    lines +=
        std::to_string(kind) + "|/tmp/qelta-fixture/" + name + "|" + std::to_string(size) + "|1772366400000000000\n";
  }
  return lines;
}

TEST(FixtureArchives, EachIsAWholeArchiveOfItsVersionMadeFromTheInputs) {
  for (const int version : {1, 2, 3, 4}) {
    SCOPED_TRACE(version);
    const std::string name = "schema" + std::to_string(version) + ".sqlite";
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(std::filesystem::exists(Folder + name + suffix)) << "the archive is not one file";
    // Read from a lone copy: whatever a -wal held would be missing there.
    const TempDir dir;
    std::filesystem::copy_file(Folder + name, dir.File(name));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.File(name).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(Column(db, "PRAGMA user_version"), std::to_string(version) + "\n");
    EXPECT_EQ(Column(db, "PRAGMA application_id"), std::to_string(ArchiveApplicationId) + "\n");
    EXPECT_EQ(Column(db, "PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(Column(db, "SELECT kind || '|' || path || '|' || size || '|' || mtime_ns FROM logs ORDER BY id"),
              ExpectedLogs());
    sqlite3_close(db);
  }
}

// Every version exported the same beacons, and the first two are the small
// pass's, as its independently worked-out CSV has them.
TEST(FixtureArchives, EveryVersionExportedTheSameBeacons) {
  const std::string smallPass = ReadFile(std::string(QELTA_TEST_DATA_DIR) + "/small_pass.expected.csv");
  const std::string export2 = ReadFile(Folder + "schema2.export.csv");
  EXPECT_EQ(export2.substr(0, smallPass.size()), smallPass);
  EXPECT_EQ(std::count(export2.begin(), export2.end(), '\n'), 5);  // the header and four beacons
  for (const int version : {3, 4}) {
    SCOPED_TRACE(version);
    const std::string prefix = Folder + "schema" + std::to_string(version);
    EXPECT_EQ(ReadFile(prefix + ".export.csv"), export2);
    EXPECT_EQ(ReadFile(prefix + ".export-utc.csv"), ReadFile(Folder + "schema2.export-utc.csv"));
  }
}

}  // namespace
}  // namespace qelta::archive
