#pragma once

// A statement prepared on the server once and run with its parameters in
// binary where that keeps them exact. A query run inside a transaction
// goes through a cursor fetched in growing chunks, so a million rows never
// sit in memory at once and other statements can run between two rows;
// outside a transaction a query's rows come whole, so a big read belongs
// in one (a Snapshot).

#include <memory>
#include <string>
#include <vector>

#include "archive/sql/postgres_session.h"
#include "archive/sql/postgres_wire.h"
#include "archive/sql/sql_connection.h"

namespace qelta::archive {

class PostgresStatement final : public SqlStatement {
 public:
  PostgresStatement(std::shared_ptr<PostgresSession> session, std::string_view sql);
  ~PostgresStatement() override;

  SqlStatement& Bind(int index, std::int64_t value) override;
  SqlStatement& Bind(int index, double value) override;
  SqlStatement& Bind(int index, std::string_view text) override;
  SqlStatement& Bind(int index, std::span<const std::uint8_t> bytes) override;
  SqlStatement& BindNull(int index) override;
  using SqlStatement::Bind;

  bool Step() override;
  void Reset() override;

  std::int64_t Int(int column) const override;
  double Real(int column) const override;
  bool IsNull(int column) const override;
  std::string Text(int column) const override;
  std::span<const std::uint8_t> Bytes(int column) const override;

 private:
  struct Parameter {
    bool isNull = true;
    bool binary = false;
    std::string value;
  };
  struct Arguments {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
  };

  Parameter& At(int index);
  pg::Oid TypeOf(int index);
  void Set(int index, bool binary, std::string value);
  Arguments MakeArguments() const;
  void Start();
  void DeclareCursor(const Arguments& arguments);
  void Fetch();
  void CloseCursor();
  void TakeRows(PgResult result);
  pg::Cell CellAt(int column) const;

  std::shared_ptr<PostgresSession> m_session;
  std::string m_sql;
  std::string m_name;
  std::string m_cursor;  // empty until the first run through a cursor
  std::vector<pg::Oid> m_parameterTypes;
  std::vector<Parameter> m_parameters;
  bool m_plainQuery = false;
  int m_resultFormat = 1;

  PgResult m_result;
  int m_rows = 0;
  int m_row = 0;
  bool m_started = false;
  bool m_cursorOpen = false;
  std::uint64_t m_cursorTransaction = 0;
  int m_fetchSize = 0;
  mutable std::vector<std::string> m_converted;  // Bytes of a column that is not bytes
};

}  // namespace qelta::archive
