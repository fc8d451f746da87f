#pragma once

// A database of its own on the private test cluster for one test, dropped
// at the end. CTest hands the cluster's URI over in QELTA_TEST_POSTGRES_URI
// (see tests/postgres_cluster.cmake); without it a test skips, unless
// QELTA_REQUIRE_POSTGRES=1 (the test command) makes that a failure:
//
//   void SetUp() override {
//     m_database = PostgresTestDatabase::Make();
//     if (!m_database) QELTA_SKIP_OR_FAIL_WITHOUT_POSTGRES();
//   }

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "archive/sql/postgres_connection.h"

namespace qelta::testing {

inline std::string TestPostgresUri() {
  const char* uri = std::getenv("QELTA_TEST_POSTGRES_URI");
  return uri != nullptr ? uri : "";
}

inline bool PostgresRequired() {
  const char* required = std::getenv("QELTA_REQUIRE_POSTGRES");
  return required != nullptr && std::string(required) == "1";
}

#define QELTA_SKIP_OR_FAIL_WITHOUT_POSTGRES()                                          \
  do {                                                                                 \
    if (::qelta::testing::PostgresRequired()) {                                        \
      FAIL() << "QELTA_TEST_POSTGRES_URI is not set and QELTA_REQUIRE_POSTGRES=1";     \
    }                                                                                  \
    GTEST_SKIP() << "no PostgreSQL test cluster (QELTA_TEST_POSTGRES_URI is not set)"; \
  } while (false)

class PostgresTestDatabase {
 public:
  // Null when no test cluster is set.
  static std::unique_ptr<PostgresTestDatabase> Make() {
    const std::string cluster = TestPostgresUri();
    if (cluster.empty()) return nullptr;
    return std::unique_ptr<PostgresTestDatabase>(new PostgresTestDatabase(cluster));
  }

  ~PostgresTestDatabase() {
    try {
      m_admin->Execute("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    } catch (...) {
      // The cluster goes at the end of the run anyway.
    }
  }
  PostgresTestDatabase(const PostgresTestDatabase&) = delete;
  PostgresTestDatabase& operator=(const PostgresTestDatabase&) = delete;

  // The test database's URI: libpq lets a later dbname= win.
  const std::string& Uri() const { return m_uri; }
  std::unique_ptr<archive::SqlConnection> Connect() const { return archive::ConnectPostgres(m_uri); }

 private:
  explicit PostgresTestDatabase(const std::string& cluster)
      : m_admin(archive::ConnectPostgres(cluster)), m_name(NewName()) {
    m_admin->Execute("CREATE DATABASE " + m_name);
    m_uri = cluster + (cluster.find('?') == std::string::npos ? "?" : "&") + "dbname=" + m_name;
  }

  static std::string NewName() {
    static std::atomic<int> counter{0};
    return "qelta_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
  }

  std::unique_ptr<archive::SqlConnection> m_admin;
  std::string m_name;
  std::string m_uri;
};

}  // namespace qelta::testing
