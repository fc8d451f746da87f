#pragma once

// The archive speaks SQL through this small interface; the embedded SQLite
// file and a team's PostgreSQL server both implement it. Statements are
// written once in the SQL the two engines agree on, with parameters as ?1,
// ?2 ... (an engine that numbers them otherwise translates). Where the two
// dialects differ, SqlDialect names the piece.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/error.h"

namespace qelta::archive {

enum class SqlEngine { Sqlite, PostgreSql };

// The few pieces of SQL that differ between the engines.
struct SqlDialect {
  // "INTEGER PRIMARY KEY" on SQLite (the rowid), an identity bigint on
  // PostgreSQL: a key the engine numbers 1, 2, 3 ... in insertion order.
  std::string_view idColumn;
  // BLOB / BYTEA.
  std::string_view bytesType;
  // REAL / DOUBLE PRECISION: 64-bit IEEE either way.
  std::string_view doubleType;
};

// A failure the engine says to try again: the transaction lost a race
// with another writer (a serialization failure or a deadlock). Whatever it
// wrote is rolled back; the whole transaction may be run again.
class SqlConflict : public QeltaError {
 public:
  using QeltaError::QeltaError;
};

// One prepared statement. Every failure throws QeltaError naming the
// archive and the engine's reason (SqlConflict for a lost race).
class SqlStatement {
 public:
  virtual ~SqlStatement() = default;

  // Parameters are numbered from 1, as in ?1. Text is kept byte for byte;
  // a server's text holds only UTF-8, and PostgreSQL refuses anything else
  // as it is bound (or added to a row), naming the text.
  virtual SqlStatement& Bind(int index, std::int64_t value) = 0;
  virtual SqlStatement& Bind(int index, double value) = 0;
  virtual SqlStatement& Bind(int index, std::string_view text) = 0;
  virtual SqlStatement& Bind(int index, std::span<const std::uint8_t> bytes) = 0;
  virtual SqlStatement& BindNull(int index) = 0;
  SqlStatement& Bind(int index, std::optional<std::int64_t> value) {
    return value ? Bind(index, *value) : BindNull(index);
  }
  SqlStatement& Bind(int index, std::optional<double> value) { return value ? Bind(index, *value) : BindNull(index); }

  // Runs the statement on the first call, then moves from row to row: true
  // while there is a row, false when done.
  virtual bool Step() = 0;
  // Ready to run again; bindings are kept until bound anew.
  virtual void Reset() = 0;
  // Runs a statement that returns no row (or whose rows do not matter),
  // then resets it.
  void Run() {
    while (Step()) {
    }
    Reset();
  }

  // Columns of the current row, numbered from 0. A blob's bytes stay valid
  // until the next Step or Reset.
  virtual std::int64_t Int(int column) const = 0;
  virtual double Real(int column) const = 0;
  virtual bool IsNull(int column) const = 0;
  virtual std::string Text(int column) const = 0;
  virtual std::span<const std::uint8_t> Bytes(int column) const = 0;
  std::optional<std::int64_t> OptionalInt(int column) const {
    return IsNull(column) ? std::nullopt : std::optional<std::int64_t>(Int(column));
  }
  std::optional<double> OptionalReal(int column) const {
    return IsNull(column) ? std::nullopt : std::optional<double>(Real(column));
  }
};

// Many rows into one table, as fast as the engine takes them: prepared
// inserts on SQLite, COPY on PostgreSQL. Values are given column by
// column in the order named, then EndRow; Finish sends what is left. Rows
// are in the table once Finish returns (inside the caller's transaction).
class SqlRowWriter {
 public:
  virtual ~SqlRowWriter() = default;
  virtual SqlRowWriter& Add(std::int64_t value) = 0;
  virtual SqlRowWriter& Add(double value) = 0;
  virtual SqlRowWriter& Add(std::string_view text) = 0;
  virtual SqlRowWriter& Add(std::span<const std::uint8_t> bytes) = 0;
  virtual SqlRowWriter& AddNull() = 0;
  SqlRowWriter& Add(std::optional<std::int64_t> value) { return value ? Add(*value) : AddNull(); }
  virtual void EndRow() = 0;
  virtual void Finish() = 0;
};

enum class SqlTransaction {
  // One writer's change, whole or not at all. SQLite takes the file's
  // write lock at once (BEGIN IMMEDIATE); PostgreSQL lets writers run side
  // by side and lets the UNIQUE keys decide.
  Write,
  // Reads that see the archive as it was when they began.
  Snapshot,
};

// A connection to one archive. One thread at a time.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  virtual SqlEngine Engine() const = 0;
  virtual const SqlDialect& Dialect() const = 0;
  // Names the archive in messages: a file's path, or the server's URI
  // without its password.
  virtual const std::string& What() const = 0;

  // Runs one or more statements that return no rows.
  virtual void Execute(std::string_view sql) = 0;
  virtual std::unique_ptr<SqlStatement> Prepare(std::string_view sql) = 0;
  virtual std::unique_ptr<SqlRowWriter> WriteRows(std::string_view table,
                                                  std::span<const std::string_view> columns) = 0;

  virtual void Begin(SqlTransaction kind) = 0;
  virtual void Commit() = 0;
  // Never throws: called while an exception is on its way.
  virtual void Rollback() noexcept = 0;

  // Throws QeltaError: "what: reason".
  [[noreturn]] virtual void Fail(std::string_view reason) const = 0;

  // The first column of the first row of a query, as an integer (0 when
  // there is no row or it is NULL).
  std::int64_t QueryInt(std::string_view sql) {
    auto statement = Prepare(sql);
    return statement->Step() ? statement->OptionalInt(0).value_or(0) : 0;
  }
};

// A transaction that rolls back unless committed (an exception on its way).
class SqlTransactionScope {
 public:
  SqlTransactionScope(SqlConnection& connection, SqlTransaction kind) : m_connection(connection) {
    m_connection.Begin(kind);
  }
  ~SqlTransactionScope() {
    if (m_open) m_connection.Rollback();
  }
  SqlTransactionScope(const SqlTransactionScope&) = delete;
  SqlTransactionScope& operator=(const SqlTransactionScope&) = delete;
  void Commit() {
    m_connection.Commit();
    m_open = false;
  }

 private:
  SqlConnection& m_connection;
  bool m_open = true;
};

}  // namespace qelta::archive
