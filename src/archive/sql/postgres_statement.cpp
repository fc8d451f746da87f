/*
 * Prepares one SQL text on the server, binds its parameters and walks through its rows. Bind only
 * stores values in m_parameters; the first Step sends them through Start, which either takes the
 * whole result or opens a cursor that Fetch then reads chunk by chunk. Both ways leave rows in
 * m_result with m_row as the current one, and the column readers decode from there through CellAt.
 * Reset is needed before a second run and keeps the bound values.
 */
#include "archive/sql/postgres_statement.h"

#include <algorithm>

#include "archive/sql/postgres_sql_text.h"
#include "format/round_trip.h"

namespace qelta::archive {
namespace {

// A short query's rows come in the first chunk; a long read grows its
// chunks to a size that keeps round trips rare and memory small.
constexpr int FirstFetch = 256;
constexpr int LargestFetch = 16384;
constexpr int BinaryFormat = 1;

}  // namespace

PostgresStatement::PostgresStatement(std::shared_ptr<PostgresSession> session, std::string_view sql)
    : m_session(std::move(session)), m_name(m_session->NewName("qelta_s")) {
  PostgresSqlText text = TranslateParameters(sql);
  m_sql = std::move(text.sql);
  m_plainQuery = IsPlainQuery(m_sql);
  PGconn* handle = m_session->Handle();
  // No parameter types are given, so the server infers them; the description that follows tells
  // which they are, and Bind chooses each value's format by them.
  m_session->Check(PQprepare(handle, m_name.c_str(), m_sql.c_str(), text.parameterCount, nullptr));
  const PgResult description = m_session->Check(PQdescribePrepared(handle, m_name.c_str()));
  for (int i = 0; i < PQnparams(description.get()); ++i) m_parameterTypes.push_back(PQparamtype(description.get(), i));
  m_parameters.resize(m_parameterTypes.size());
  for (int i = 0; i < PQnfields(description.get()); ++i) {
    // libpq requests one format for all columns of a result, so a single column that cannot be
    // read in binary turns the whole result to text.
    if (!pg::ReadsInBinary(PQftype(description.get(), i))) m_resultFormat = 0;
  }
  m_plainQuery = m_plainQuery && PQnfields(description.get()) > 0;
}

// The DEALLOCATEs go through CleanUp because it does not throw and waits out a failed transaction.
// A non-empty m_cursor means the DECLARE was prepared too.
PostgresStatement::~PostgresStatement() {
  try {
    CloseCursor();
  } catch (...) {
    // The cursor ends with its transaction anyway.
  }
  m_result.reset();
  m_session->CleanUp("DEALLOCATE " + m_name);
  if (!m_cursor.empty()) m_session->CleanUp("DEALLOCATE " + m_name + "d");
}

PostgresStatement::Parameter& PostgresStatement::At(int index) {
  // Parameters count from 1 as in the SQL: ?1 is m_parameters[0].
  if (index < 1 || index > static_cast<int>(m_parameters.size())) {
    m_session->Fail("no parameter ?" + std::to_string(index) + " in " + m_sql);
  }
  return m_parameters[static_cast<std::size_t>(index - 1)];
}

void PostgresStatement::Set(int index, bool binary, std::string value) {
  Parameter& parameter = At(index);
  parameter.isNull = false;
  parameter.binary = binary;
  parameter.value = std::move(value);
}

pg::Oid PostgresStatement::TypeOf(int index) {
  // Called for its range check alone, which must come before the lookup below.
  At(index);
  return m_parameterTypes[static_cast<std::size_t>(index - 1)];
}

SqlStatement& PostgresStatement::Bind(int index, std::int64_t value) {
  // A binary value must have exactly the width of the parameter's type, so only an int8 takes the
  // eight bytes; for any other type the server parses the decimal text.
  if (TypeOf(index) == pg::Int8Oid) {
    std::string bytes;
    pg::AppendInt64(bytes, value);
    Set(index, true, std::move(bytes));
  } else {
    Set(index, false, std::to_string(value));
  }
  return *this;
}

SqlStatement& PostgresStatement::Bind(int index, double value) {
  if (TypeOf(index) == pg::Float8Oid) {
    std::string bytes;
    pg::AppendFloat64(bytes, value);
    Set(index, true, std::move(bytes));
  } else {
    Set(index, false, RoundTripForm(value));
  }
  return *this;
}

SqlStatement& PostgresStatement::Bind(int index, std::string_view text) {
  const pg::Oid type = TypeOf(index);
  // Text's binary form is its bytes; any other type reads it as its text.
  const bool binary = type == pg::ByteaOid || pg::IsTextType(type);
  // libpq reads a text-format value up to its first NUL and ignores the length, so the rest would
  // be cut off silently.
  if (!binary && text.find('\0') != std::string_view::npos) {
    m_session->Fail("text with a NUL byte for parameter ?" + std::to_string(index));
  }
  if (type != pg::ByteaOid) m_session->RequireUtf8(text);
  Set(index, binary, std::string(text));
  return *this;
}

SqlStatement& PostgresStatement::Bind(int index, std::span<const std::uint8_t> bytes) {
  const pg::Oid type = TypeOf(index);
  if (type != pg::ByteaOid && !pg::IsTextType(type)) {
    m_session->Fail("parameter ?" + std::to_string(index) + " is " + pg::TypeName(type) + ", not bytes");
  }
  const std::string_view asText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (type != pg::ByteaOid) m_session->RequireUtf8(asText);
  Set(index, true, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return *this;
}

// The old value stays but is not sent; the next Set clears the flag. A parameter that was never
// bound is NULL as well.
SqlStatement& PostgresStatement::BindNull(int index) {
  At(index).isNull = true;
  return *this;
}

// The pointers lead into m_parameters, so the arguments hold only until the next Bind.
PostgresStatement::Arguments PostgresStatement::MakeArguments() const {
  Arguments arguments;
  for (const Parameter& parameter : m_parameters) {
    arguments.values.push_back(parameter.isNull ? nullptr : parameter.value.c_str());
    arguments.lengths.push_back(static_cast<int>(parameter.value.size()));
    arguments.formats.push_back(parameter.binary ? BinaryFormat : 0);
  }
  return arguments;
}

bool PostgresStatement::Step() {
  if (!m_started) {
    Start();
    m_started = true;
  } else if (m_row < m_rows) {
    ++m_row;
  }
  // With 300 rows in a cursor, the first pass fetches 256; once they are read, the next fetch asks
  // for 1024, gets 44 and closes the cursor, so the Step after row 300 returns false. With exactly
  // 256 rows the second fetch is empty and the loop ends the same way.
  while (m_row >= m_rows) {
    if (!m_cursorOpen) return false;
    Fetch();
  }
  return true;
}

void PostgresStatement::Reset() {
  m_started = false;
  m_result.reset();
  m_rows = 0;
  m_row = 0;
  CloseCursor();
}

void PostgresStatement::Start() {
  const Arguments arguments = MakeArguments();
  // A cursor declared without WITH HOLD exists only inside a transaction block.
  if (m_plainQuery && m_session->InTransaction()) {
    DeclareCursor(arguments);
    return;
  }
  TakeRows(m_session->Check(PQexecPrepared(m_session->Handle(), m_name.c_str(), static_cast<int>(m_parameters.size()),
                                           arguments.values.data(), arguments.lengths.data(), arguments.formats.data(),
                                           m_resultFormat)));
}

// The cursor's DECLARE is a prepared statement of its own, made on the
// first read inside a transaction, with the query's parameter types.
void PostgresStatement::DeclareCursor(const Arguments& arguments) {
  const std::string declaration = m_name + "d";
  if (m_cursor.empty()) {
    const std::string cursor = m_name + "c";
    const std::string sql = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + m_sql;
    m_session->Check(PQprepare(m_session->Handle(), declaration.c_str(), sql.c_str(),
                               static_cast<int>(m_parameterTypes.size()), m_parameterTypes.data()));
    // Set only once the DECLARE is prepared: a failure above leaves it empty, so the next run
    // prepares again and the destructor has nothing extra to free.
    m_cursor = cursor;
  }
  m_session->Check(PQexecPrepared(m_session->Handle(), declaration.c_str(), static_cast<int>(m_parameters.size()),
                                  arguments.values.data(), arguments.lengths.data(), arguments.formats.data(), 0));
  m_cursorOpen = true;
  m_cursorTransaction = m_session->Transaction();
  m_fetchSize = FirstFetch;
  // No rows yet, so the loop in Step goes straight to Fetch.
  m_rows = 0;
  m_row = 0;
}

void PostgresStatement::Fetch() {
  // The old chunk is freed before the next arrives, so two never sit in memory together.
  m_result.reset();
  const std::string sql = "FETCH FORWARD " + std::to_string(m_fetchSize) + " FROM " + m_cursor;
  TakeRows(m_session->Check(
      PQexecParams(m_session->Handle(), sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, m_resultFormat)));
  // Fewer rows than asked for means the cursor is at its end; this must be compared before
  // m_fetchSize grows.
  const bool drained = m_rows < m_fetchSize;
  m_fetchSize = std::min(m_fetchSize * 4, LargestFetch);
  if (drained) CloseCursor();
}

// A cursor ends with its transaction; closing it again would fail the
// transaction that follows.
void PostgresStatement::CloseCursor() {
  if (!m_cursorOpen) return;
  // Cleared first, so a CLOSE that throws is not tried again.
  m_cursorOpen = false;
  if (m_session->Transaction() == m_cursorTransaction && m_session->InTransaction() &&
      !m_session->TransactionFailed()) {
    m_session->Run("CLOSE " + m_cursor);
  }
}

void PostgresStatement::TakeRows(PgResult result) {
  m_result = std::move(result);
  m_rows = PQntuples(m_result.get());
  m_row = 0;
  // One empty slot per column, which also drops the conversions made for the previous chunk.
  m_converted.assign(static_cast<std::size_t>(PQnfields(m_result.get())), {});
}

pg::Cell PostgresStatement::CellAt(int column) const {
  // Catches a read before the first Step, after the last row and after Reset.
  if (!m_result || m_row >= m_rows) m_session->Fail("no row to read in " + m_sql);
  const PGresult* result = m_result.get();
  if (column < 0 || column >= PQnfields(result)) {
    m_session->Fail("no column " + std::to_string(column) + " in " + m_sql);
  }
  // libpq gives an empty string for NULL as well, so the null flag is passed separately below.
  const std::string_view value(PQgetvalue(result, m_row, column),
                               static_cast<std::size_t>(PQgetlength(result, m_row, column)));
  return pg::DecodeCell(PQftype(result, column), PQfformat(result, column) == BinaryFormat, value,
                        PQgetisnull(result, m_row, column) != 0);
}

std::int64_t PostgresStatement::Int(int column) const { return pg::CellInt(CellAt(column)); }
double PostgresStatement::Real(int column) const { return pg::CellReal(CellAt(column)); }
bool PostgresStatement::IsNull(int column) const { return CellAt(column).kind == pg::Cell::Kind::Null; }
std::string PostgresStatement::Text(int column) const { return pg::CellText(CellAt(column)); }

std::span<const std::uint8_t> PostgresStatement::Bytes(int column) const {
  pg::Cell cell = CellAt(column);
  std::string_view bytes;
  if ((cell.kind == pg::Cell::Kind::Bytes || cell.kind == pg::Cell::Kind::Text) && !cell.ownsBytes) {
    // These bytes do not belong to the local cell, so the span may outlive it; anything the cell
    // owns or that must be converted is moved to the column's slot in m_converted instead.
    bytes = cell.raw;
  } else if (cell.kind != pg::Cell::Kind::Null) {
    // Kept until the next row, as the bytes of a bytea column are.
    std::string& kept = m_converted[static_cast<std::size_t>(column)];
    kept = cell.ownsBytes ? std::move(cell.owned) : pg::CellText(cell);
    bytes = kept;
  }
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace qelta::archive
