/*
 * Turns rows of values into PostgreSQL's binary COPY format and sends them in large pieces. The
 * constructor asks the server for the column types; each value added is then encoded for the type
 * of the column it falls in, and a full row is closed by EndRow, which sends once enough has
 * gathered. Finish must come last, as it sends the remainder. After a failure m_broken stays set,
 * and later calls for values or rows fail too.
 */
#include "archive/sql/postgres_row_writer.h"

#include <limits>

#include "format/round_trip.h"

namespace qelta::archive {
namespace {

// The length is given because the signature ends in a NUL byte, which a plain C string would lose.
constexpr std::string_view CopySignature{"PGCOPY\n\377\r\n\0", 11};
// A few megabytes a COPY: round trips stay rare, memory stays small.
constexpr std::size_t SendAt = 4 << 20;

}  // namespace

PostgresRowWriter::PostgresRowWriter(std::shared_ptr<PostgresSession> session, std::string_view table,
                                     std::span<const std::string_view> columns)
    : m_session(std::move(session)), m_table(table) {
  std::string list;
  for (const std::string_view column : columns) {
    if (!list.empty()) list += ", ";
    list += column;
    m_columnNames.emplace_back(column);
  }
  // The binary form must match each column's type exactly: learn them.
  const PgResult shape = m_session->Run("SELECT " + list + " FROM " + m_table + " LIMIT 0");
  for (int i = 0; i < PQnfields(shape.get()); ++i) m_columnTypes.push_back(PQftype(shape.get(), i));
  m_copy = "COPY " + m_table + " (" + list + ") FROM STDIN (FORMAT binary)";
}

// Begins the next value: writes the stream header if the buffer is empty, so each COPY has its
// own, and the field count before a row's first value. m_column moves on only once the value is
// written, so Mismatch can still name the column.
pg::Oid PostgresRowWriter::NextColumn() {
  if (m_broken) m_session->Fail("rows into " + m_table + " after an earlier failure");
  if (m_column >= m_columnTypes.size()) {
    m_broken = true;
    m_session->Fail("more values than the " + std::to_string(m_columnTypes.size()) + " columns of a row of " + m_table);
  }
  if (m_column == 0) {
    if (m_buffer.empty()) {
      m_buffer.append(CopySignature);
      pg::AppendInt32(m_buffer, 0);  // flags
      pg::AppendInt32(m_buffer, 0);  // header extension length
    }
    pg::AppendInt16(m_buffer, static_cast<std::int16_t>(m_columnTypes.size()));
  }
  m_field.clear();
  return m_columnTypes[m_column];
}

void PostgresRowWriter::Mismatch(std::string_view what) {
  m_broken = true;
  m_session->Fail("cannot write " + std::string(what) + " to " + m_table + "." + m_columnNames[m_column] + ", " +
                  pg::TypeName(m_columnTypes[m_column]));
}

// A field is its length in bytes, then the bytes, which is why a value is first built apart in
// m_field.
void PostgresRowWriter::AddField(std::string_view bytes) {
  pg::AppendInt32(m_buffer, static_cast<std::int32_t>(bytes.size()));
  m_buffer.append(bytes);
  ++m_column;
}

SqlRowWriter& PostgresRowWriter::Add(std::int64_t value) {
  const pg::Oid type = NextColumn();
  // An integer too wide for its column is refused rather than cut: 70000 goes into an int4 column
  // as four bytes, but for an int2 column it falls through to Mismatch.
  const bool fits32 =
      value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
  const bool fits16 =
      value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
  if (type == pg::Int8Oid) {
    pg::AppendInt64(m_field, value);
  } else if (type == pg::Int4Oid && fits32) {
    pg::AppendInt32(m_field, static_cast<std::int32_t>(value));
  } else if (type == pg::Int2Oid && fits16) {
    pg::AppendInt16(m_field, static_cast<std::int16_t>(value));
  } else if (type == pg::Float8Oid) {
    pg::AppendFloat64(m_field, static_cast<double>(value));
  } else if (pg::IsTextType(type)) {
    m_field = std::to_string(value);
  } else {
    Mismatch("the integer " + std::to_string(value));
  }
  AddField(m_field);
  return *this;
}

SqlRowWriter& PostgresRowWriter::Add(double value) {
  const pg::Oid type = NextColumn();
  if (type == pg::Float8Oid) {
    pg::AppendFloat64(m_field, value);
  } else if (type == pg::Float4Oid) {
    pg::AppendFloat32(m_field, static_cast<float>(value));
  } else if (pg::IsTextType(type)) {
    m_field = RoundTripForm(value);
  } else {
    Mismatch("the number " + RoundTripForm(value));
  }
  AddField(m_field);
  return *this;
}

SqlRowWriter& PostgresRowWriter::Add(std::string_view text) {
  const pg::Oid type = NextColumn();
  if (type != pg::ByteaOid && !pg::IsTextType(type)) Mismatch("text");
  AddBytesOrText(type, text);
  return *this;
}

SqlRowWriter& PostgresRowWriter::Add(std::span<const std::uint8_t> bytes) {
  const pg::Oid type = NextColumn();
  if (type != pg::ByteaOid && !pg::IsTextType(type)) Mismatch("bytes");
  AddBytesOrText(type, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  return *this;
}

// A text column takes only what the server can hold as text.
void PostgresRowWriter::AddBytesOrText(pg::Oid type, std::string_view bytes) {
  if (type != pg::ByteaOid && !pg::IsUtf8(bytes)) {
    m_broken = true;
    m_session->RequireUtf8(bytes);  // throws, naming the text
  }
  AddField(bytes);
}

SqlRowWriter& PostgresRowWriter::AddNull() {
  NextColumn();
  // A length of -1 with no bytes after it means NULL; an empty text has length 0.
  pg::AppendInt32(m_buffer, -1);
  ++m_column;
  return *this;
}

void PostgresRowWriter::EndRow() {
  if (m_broken) m_session->Fail("rows into " + m_table + " after an earlier failure");
  if (m_column != m_columnTypes.size()) {
    m_broken = true;
    m_session->Fail("a row of " + std::to_string(m_column) + " values for the " + std::to_string(m_columnTypes.size()) +
                    " columns of " + m_table);
  }
  m_column = 0;
  ++m_rowsBuffered;
  // Checked only between rows, so a row is never split over two COPYs.
  if (m_buffer.size() >= SendAt) Send();
}

void PostgresRowWriter::Finish() {
  // A row still open is ended here: a full one is kept, a partial one fails in EndRow, as does an
  // earlier failure.
  if (m_broken || m_column != 0) EndRow();
  Send();
}

// One whole COPY of the rows gathered so far.
void PostgresRowWriter::Send() {
  if (m_rowsBuffered == 0) return;
  // The end marker, -1 where the next row's field count would stand.
  pg::AppendInt16(m_buffer, -1);
  m_broken = true;  // until the server has taken the rows
  PGconn* handle = m_session->Handle();
  m_session->Check(PQexec(handle, m_copy.c_str()));
  const bool sent = PQputCopyData(handle, m_buffer.data(), static_cast<int>(m_buffer.size())) == 1;
  // A message in place of nullptr makes the server fail the COPY, so a partly sent buffer is not
  // taken as whole.
  PQputCopyEnd(handle, sent ? nullptr : "the rows could not be sent");
  PGresult* result = PQgetResult(handle);
  // libpq takes no new command until every result of this one is read.
  while (PGresult* more = PQgetResult(handle)) PQclear(more);
  // Checked only after the loop has read the rest, so that a failed COPY still leaves the
  // connection ready for another command.
  m_session->Check(result);
  m_buffer.clear();
  m_rowsBuffered = 0;
  m_broken = false;
}

}  // namespace qelta::archive
