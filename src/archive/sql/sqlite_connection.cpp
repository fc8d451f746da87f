/*
 * Carries the common SQL interface over to one SQLite database. Statements and row writers made
 * here each own a prepared statement that points back to the connection's Database, so they must
 * be gone before the connection is. Transactions are plain SQL run on the same handle: Begin opens
 * one, and Commit turns into a rollback and an exception if the database was given up meanwhile.
 * Rollback may be called again after that without harm.
 */
#include "archive/sql/sqlite_connection.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "model/error.h"

namespace qelta::archive {
namespace {

// Filled by position: key column, bytes type, double type. All three are string views, so a
// swapped pair would still compile.
constexpr SqlDialect SqliteDialect{"INTEGER PRIMARY KEY", "BLOB", "REAL"};

class SqliteStatement : public SqlStatement {
 public:
  SqliteStatement(Database& db, std::string_view sql) : m_statement(db, sql) {}

  // The Bind methods return this object, not the inner Statement, so that chained calls stay on
  // the interface.
  SqlStatement& Bind(int index, std::int64_t value) override {
    m_statement.Bind(index, value);
    return *this;
  }
  SqlStatement& Bind(int index, double value) override {
    m_statement.Bind(index, value);
    return *this;
  }
  SqlStatement& Bind(int index, std::string_view text) override {
    m_statement.Bind(index, text);
    return *this;
  }
  // Unlike text, which is copied when bound, the bytes must stay in place until the statement has
  // been stepped.
  SqlStatement& Bind(int index, std::span<const std::uint8_t> bytes) override {
    m_statement.Bind(index, bytes);
    return *this;
  }
  SqlStatement& BindNull(int index) override {
    // The inner Statement has no BindNull; an empty optional is its way to bind NULL.
    m_statement.Bind(index, std::optional<std::int64_t>());
    return *this;
  }
  bool Step() override { return m_statement.Step(); }
  void Reset() override { m_statement.Reset(); }
  std::int64_t Int(int column) const override { return m_statement.Int(column); }
  double Real(int column) const override { return m_statement.Real(column); }
  bool IsNull(int column) const override { return m_statement.IsNull(column); }
  std::string Text(int column) const override { return m_statement.Text(column); }
  std::span<const std::uint8_t> Bytes(int column) const override { return m_statement.Blob(column); }

 private:
  Statement m_statement;
};

// One prepared INSERT, run once per row: inside the caller's transaction
// that is as quick as SQLite takes rows. Bytes are bound where they lie, so
// the caller keeps them until EndRow.
class SqliteRowWriter : public SqlRowWriter {
 public:
  // The INSERT is prepared here, so an unknown table or column throws before any row is given.
  SqliteRowWriter(Database& db, std::string_view table, std::span<const std::string_view> columns)
      : m_insert(db, InsertSql(table, columns)) {}

  SqlRowWriter& Add(std::int64_t value) override {
    // m_column starts at 0 and parameters at 1, so the count goes up before the bind.
    m_insert.Bind(++m_column, value);
    return *this;
  }
  SqlRowWriter& Add(double value) override {
    m_insert.Bind(++m_column, value);
    return *this;
  }
  SqlRowWriter& Add(std::string_view text) override {
    m_insert.Bind(++m_column, text);
    return *this;
  }
  SqlRowWriter& Add(std::span<const std::uint8_t> bytes) override {
    m_insert.Bind(++m_column, bytes);
    return *this;
  }
  SqlRowWriter& AddNull() override {
    m_insert.Bind(++m_column, std::optional<std::int64_t>());
    return *this;
  }
  void EndRow() override {
    // Run also resets the statement, which SQLite requires before new values can be bound. A reset
    // keeps the old bindings: a column left out of the next row would repeat this row's value.
    m_insert.Run();
    m_column = 0;
  }
  // EndRow has already inserted each row, so nothing is waiting to be sent.
  void Finish() override {}

 private:
  // Table t with columns a and b gives "INSERT INTO t (a,b) VALUES (?1,?2)". Names go in unquoted,
  // so they must be valid SQL as they stand.
  static std::string InsertSql(std::string_view table, std::span<const std::string_view> columns) {
    std::string names, values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      names += (i ? "," : "") + std::string(columns[i]);
      values += (i ? ",?" : "?") + std::to_string(i + 1);
    }
    return "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + values + ")";
  }

  Statement m_insert;
  int m_column = 0;
};

}  // namespace

SqliteConnection::SqliteConnection(Database db) : m_db(std::move(db)) {}

const SqlDialect& SqliteConnection::Dialect() const { return SqliteDialect; }

void SqliteConnection::Execute(std::string_view sql) { m_db.Execute(sql); }

std::unique_ptr<SqlStatement> SqliteConnection::Prepare(std::string_view sql) {
  return std::make_unique<SqliteStatement>(m_db, sql);
}

std::unique_ptr<SqlRowWriter> SqliteConnection::WriteRows(std::string_view table,
                                                          std::span<const std::string_view> columns) {
  return std::make_unique<SqliteRowWriter>(m_db, table, columns);
}

void SqliteConnection::Begin(SqlTransaction kind) {
  // With the lock taken here, a wait for another writer comes before the work rather than in the
  // middle of it.
  m_db.Execute(kind == SqlTransaction::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

void SqliteConnection::Commit() {
  // A short statement may finish before the progress handler ever looks at the flag, so it is
  // checked once more before the change becomes lasting.
  if (m_db.GivenUp()) {
    Rollback();
    throw QeltaError(m_db.What() + ": given up before the change was done; left as it was");
  }
  m_db.Execute("COMMIT");
}

void SqliteConnection::Rollback() noexcept {
  // SQLite ends the transaction itself after some errors, and a ROLLBACK would then fail, hence
  // the autocommit test. sqlite3_exec is called directly because Database::Execute throws, which
  // would end the program in a noexcept function.
  if (!sqlite3_get_autocommit(m_db.Handle())) sqlite3_exec(m_db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace qelta::archive
