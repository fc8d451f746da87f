#pragma once

// The archive in an embedded SQLite file, on the SqlConnection interface.

#include <memory>
#include <string>

#include "archive/sql/sql_connection.h"
#include "archive/sqlite_db.h"

namespace qelta::archive {

class SqliteConnection : public SqlConnection {
 public:
  // Takes an open database (see OpenArchiveFile for the file's checks).
  explicit SqliteConnection(Database db);

  SqlEngine Engine() const override { return SqlEngine::Sqlite; }
  const SqlDialect& Dialect() const override;
  const std::string& What() const override { return m_db.What(); }

  void Execute(std::string_view sql) override;
  std::unique_ptr<SqlStatement> Prepare(std::string_view sql) override;
  std::unique_ptr<SqlRowWriter> WriteRows(std::string_view table, std::span<const std::string_view> columns) override;

  // Write takes the file's write lock at once (BEGIN IMMEDIATE), so two
  // writers never race and no SqlConflict arises; Snapshot is a read
  // transaction, its snapshot taken at the first read.
  void Begin(SqlTransaction kind) override;
  // A connection opened inside a GiveUpScope whose flag is set commits
  // nothing: a change is written whole or not at all.
  void Commit() override;
  void Rollback() noexcept override;

  [[noreturn]] void Fail(std::string_view reason) const override { m_db.Fail(reason); }

  Database& Db() { return m_db; }

 private:
  Database m_db;
};

}  // namespace qelta::archive
