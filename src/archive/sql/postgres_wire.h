#pragma once

// Values on PostgreSQL's wire: the binary forms of the types the archive
// uses (big-endian integers, IEEE doubles by their bits, raw bytes), the
// type numbers (OIDs) that name them, and a column's value read back with
// the conversions SQLite makes (an integer asked as text, NULL as 0 ...).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qelta::archive::pg {

using Oid = unsigned int;

// Built-in type OIDs (fixed in PostgreSQL's catalogue).
inline constexpr Oid BoolOid = 16;
inline constexpr Oid ByteaOid = 17;
inline constexpr Oid NameOid = 19;
inline constexpr Oid Int8Oid = 20;
inline constexpr Oid Int2Oid = 21;
inline constexpr Oid Int4Oid = 23;
inline constexpr Oid TextOid = 25;
inline constexpr Oid OidOid = 26;
inline constexpr Oid Float4Oid = 700;
inline constexpr Oid Float8Oid = 701;
inline constexpr Oid UnknownOid = 705;
inline constexpr Oid BpcharOid = 1042;
inline constexpr Oid VarcharOid = 1043;
inline constexpr Oid NumericOid = 1700;

// Types whose binary form is their text's bytes.
bool IsTextType(Oid type);
// Whether the bytes are UTF-8 as the server checks text in that encoding:
// no overlong form, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view text);
// Types a column is read from in binary; a result with any other type is
// asked for in text.
bool ReadsInBinary(Oid type);
// "bigint", "double precision" ... or "type 1234".
std::string TypeName(Oid type);

void AppendInt16(std::string& out, std::int16_t value);
void AppendInt32(std::string& out, std::int32_t value);
void AppendInt64(std::string& out, std::int64_t value);
void AppendFloat64(std::string& out, double value);
void AppendFloat32(std::string& out, float value);

std::int64_t ReadSigned(std::string_view bytes);  // 1, 2, 4 or 8 bytes, big-endian
double ReadFloat(std::string_view bytes);         // 4 or 8 bytes, big-endian IEEE

// A NUMERIC's binary form as decimal text ("-12.50", "NaN").
std::string NumericText(std::string_view bytes);

// One column of the current row.
struct Cell {
  enum class Kind { Null, Integer, Real, Text, Bytes, Decimal };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view raw;  // Text, Bytes: inside the result
  std::string owned;     // Decimal's text, and a bytea read as text, decoded
  bool ownsBytes = false;

  std::string_view Bytes() const { return ownsBytes ? std::string_view(owned) : raw; }
};

// The cell for a column's value as sent (binary or text form).
Cell DecodeCell(Oid type, bool binary, std::string_view value, bool isNull);

std::int64_t CellInt(const Cell& cell);
double CellReal(const Cell& cell);
std::string CellText(const Cell& cell);

}  // namespace qelta::archive::pg
