#pragma once

// Rows into one table through COPY in PostgreSQL's binary format: a
// signature and two zero words, then per row a 16-bit field count and per
// field a 32-bit length (-1 for NULL) and the value's binary form, all in
// network order, and -1 to close. No text escaping to get wrong.
//
// Rows gather in a buffer; each full buffer is one whole COPY, so the
// connection is free for other statements between rows.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/sql/postgres_session.h"
#include "archive/sql/postgres_wire.h"
#include "archive/sql/sql_connection.h"

namespace qelta::archive {

class PostgresRowWriter final : public SqlRowWriter {
 public:
  PostgresRowWriter(std::shared_ptr<PostgresSession> session, std::string_view table,
                    std::span<const std::string_view> columns);

  SqlRowWriter& Add(std::int64_t value) override;
  SqlRowWriter& Add(double value) override;
  SqlRowWriter& Add(std::string_view text) override;
  SqlRowWriter& Add(std::span<const std::uint8_t> bytes) override;
  SqlRowWriter& AddNull() override;
  using SqlRowWriter::Add;
  void EndRow() override;
  void Finish() override;

 private:
  pg::Oid NextColumn();
  [[noreturn]] void Mismatch(std::string_view what);
  void AddField(std::string_view bytes);
  void AddBytesOrText(pg::Oid type, std::string_view bytes);
  void Send();

  std::shared_ptr<PostgresSession> m_session;
  std::string m_table;
  std::string m_copy;
  std::vector<std::string> m_columnNames;
  std::vector<pg::Oid> m_columnTypes;
  std::string m_buffer;
  std::string m_field;
  std::size_t m_column = 0;
  std::size_t m_rowsBuffered = 0;
  bool m_broken = false;
};

}  // namespace qelta::archive
