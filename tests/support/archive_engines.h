#pragma once

// The engines the archive's tables of cases run on: SQLite always, in a
// file of the test's own; PostgreSQL when QELTA_TEST_POSTGRES_URI names a
// server for tests (a database of the case's own, dropped after it). Without it a PostgreSQL case is skipped, or fails
// when QELTA_REQUIRE_POSTGRES=1 says the server must be there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/open_archive.h"
#include "support/postgres_test_database.h"

namespace qelta::testing {

enum class ArchiveEngine { Sqlite, PostgreSql };

inline std::vector<ArchiveEngine> ArchiveEngines() { return {ArchiveEngine::Sqlite, ArchiveEngine::PostgreSql}; }

inline std::string EngineName(ArchiveEngine engine) {
  return engine == ArchiveEngine::Sqlite ? "Sqlite" : "PostgreSql";
}

// Where a case's archive is, empty; or why there is none to test.
struct EngineArchive {
  std::string location;
  std::string unavailable;  // empty: there is
  bool required = false;    // the engine must be tested
  // Keeps the case's PostgreSQL database until the case ends.
  std::shared_ptr<PostgresTestDatabase> database;
};

inline EngineArchive FreshArchive(ArchiveEngine engine, const std::string& sqliteFile) {
  if (engine == ArchiveEngine::Sqlite) return {sqliteFile, {}, false, nullptr};
  const char* uri = std::getenv("QELTA_TEST_POSTGRES_URI");
  const char* require = std::getenv("QELTA_REQUIRE_POSTGRES");
  const bool required = require && std::string_view(require) == "1";
  if (!uri || !*uri) return {{}, "QELTA_TEST_POSTGRES_URI is not set", required, nullptr};
  try {
    // A database of the case's own: cases run side by side.
    std::shared_ptr<PostgresTestDatabase> database = PostgresTestDatabase::Make();
    return {database->Uri(), {}, true, database};
  } catch (const std::exception& error) {
    return {{}, std::string("no PostgreSQL archive: ") + error.what(), true, nullptr};
  }
}

}  // namespace qelta::testing

// In a test body: the case's archive on the engine, or the test skipped
// (failed when the engine is required).
#define QELTA_FRESH_ARCHIVE_OR_SKIP(where, engine, sqliteFile)                                      \
  const ::qelta::testing::EngineArchive where = ::qelta::testing::FreshArchive(engine, sqliteFile); \
  if (!where.unavailable.empty()) {                                                                 \
    if (where.required) FAIL() << where.unavailable;                                                \
    GTEST_SKIP() << where.unavailable;                                                              \
  }
