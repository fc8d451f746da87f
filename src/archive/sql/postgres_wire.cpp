#include "archive/sql/postgres_wire.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "format/round_trip.h"

namespace qelta::archive::pg {
namespace {

// The unsigned integer as wide as T: the bits a value of T is sent as
// (an integer's two's complement, a float's IEEE form).
template <typename T>
struct WireBitsOf {
  using type = std::make_unsigned_t<T>;
};
template <>
struct WireBitsOf<float> {
  using type = std::uint32_t;
};
template <>
struct WireBitsOf<double> {
  using type = std::uint64_t;
};
template <typename T>
using WireBits = typename WireBitsOf<T>::type;

// Most significant byte first, whatever the width.
template <typename T>
void AppendBigEndian(std::string& out, T value) {
  // Shifting the unsigned bits brings in no copies of the sign: an int16 of -2 becomes 0xFFFE and
  // goes out as FF FE.
  const auto bits = std::bit_cast<WireBits<T>>(value);
  // shift is a signed int so that it can drop below 0 and end the loop.
  for (int shift = (sizeof bits - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

// A T from the first sizeof(T) bytes; fewer bytes are its low ones.
template <typename T>
T ReadBigEndian(std::string_view bytes) {
  WireBits<T> bits = 0;
  for (const char c : bytes.substr(0, sizeof(T))) {
    // char may be signed; without the cast to unsigned char a byte of 0xFF would widen to -1 and
    // overwrite the higher bytes already read.
    bits = static_cast<WireBits<T>>((bits << 8) | static_cast<unsigned char>(c));
  }
  return std::bit_cast<T>(bits);
}

// SQLite's conversion of a real to an integer: toward zero, clamped.
std::int64_t Clamped(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  // The bound is 2^63, which a double holds exactly; the largest int64 is one less and has no
  // exact double. Whatever passes both tests fits the cast.
  if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(value);
}

// std::from_chars accepts neither leading blanks nor a plus sign, so both go first. A minus stays,
// as from_chars reads it itself.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

// Reads the longest number at the front and ignores what follows: "12.5 kg" gives 12.5. Text with
// no number leaves the 0.
double TextReal(std::string_view text) {
  text = Trimmed(text);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// As SQLite reads an integer from text: the leading number, 0 when none.
std::int64_t TextInt(std::string_view text) {
  text = Trimmed(text);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The integer parse stops at a point or exponent, so such text is read again as a real: "2.9"
  // gives 2 and "1e3" gives 1000, not 1.
  const bool fraction = end < text.data() + text.size() && (*end == '.' || *end == 'e' || *end == 'E');
  // Digits too many for 64 bits also go through the real, so "99999999999999999999" ends at the
  // largest int64.
  if (error == std::errc::result_out_of_range || fraction) return Clamped(TextReal(text));
  return error == std::errc() ? value : 0;
}

// A bytea's text form: "\x" and two hex digits a byte.
std::string FromHex(std::string_view text) {
  std::string out;
  if (!text.starts_with("\\x")) return std::string(text);
  // Starts after the two prefix characters and takes whole pairs, so "\x4142" gives "AB"; a lone
  // last digit is left out. Text without the prefix was returned as it stood.
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    unsigned value = 0;
    std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    out += static_cast<char>(value);
  }
  return out;
}

Cell TextCell(Oid type, std::string_view value) {
  Cell cell;
  switch (type) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
      cell.kind = Cell::Kind::Integer;
      cell.integer = TextInt(value);
      return cell;
    case BoolOid:
      cell.kind = Cell::Kind::Integer;
      cell.integer = value == "t" ? 1 : 0;
      return cell;
    case Float4Oid:
    case Float8Oid:
      cell.kind = Cell::Kind::Real;
      cell.real = TextReal(value);
      return cell;
    case ByteaOid:
      cell.kind = Cell::Kind::Bytes;
      cell.owned = FromHex(value);
      // A flag rather than a view of owned in raw: a copied or moved Cell then still reads its own
      // string through Bytes().
      cell.ownsBytes = true;
      return cell;
    case NumericOid:
      cell.kind = Cell::Kind::Decimal;
      // Kept as text, since a double could not hold every digit of a numeric.
      cell.owned = std::string(value);
      return cell;
    default:
      cell.kind = Cell::Kind::Text;
      cell.raw = value;
      return cell;
  }
}

Cell BinaryCell(Oid type, std::string_view value) {
  Cell cell;
  switch (type) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case BoolOid:
      cell.kind = Cell::Kind::Integer;
      // The value's length picks the width, so one call serves the one-byte boolean and the three
      // integer sizes.
      cell.integer = ReadSigned(value);
      return cell;
    case OidOid:
      cell.kind = Cell::Kind::Integer;
      // An OID is unsigned: FF FF FF FF is 4294967295 here, where ReadSigned would give -1.
      cell.integer = ReadBigEndian<std::uint32_t>(value);
      return cell;
    case Float4Oid:
    case Float8Oid:
      cell.kind = Cell::Kind::Real;
      cell.real = ReadFloat(value);
      return cell;
    case ByteaOid:
      cell.kind = Cell::Kind::Bytes;
      cell.raw = value;
      return cell;
    case NumericOid:
      cell.kind = Cell::Kind::Decimal;
      cell.owned = NumericText(value);
      return cell;
    default:
      cell.kind = Cell::Kind::Text;
      cell.raw = value;
      return cell;
  }
}

}  // namespace

bool IsTextType(Oid type) {
  return type == TextOid || type == VarcharOid || type == BpcharOid || type == NameOid || type == UnknownOid;
}

namespace {

// The bytes a UTF-8 sequence takes from its lead byte, and the range its
// second byte must lie in (narrower where a wider range would be overlong,
// a surrogate or beyond U+10FFFF); 0 for a byte that leads nothing.
struct Utf8Lead {
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
};

Utf8Lead LeadOf(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  if (b >= 0xF1 && b <= 0xF3) return {4};
  return {};
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Lead lead = LeadOf(static_cast<unsigned char>(text[i]));
    if (lead.length == 0 || text.size() - i < lead.length) return false;
    for (std::size_t k = 1; k < lead.length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if (b < (k == 1 ? lead.low : 0x80) || b > (k == 1 ? lead.high : 0xBF)) return false;
    }
    i += lead.length;
  }
  return true;
}

// Keep this list in step with BinaryCell: a type accepted here without a case there falls to its
// default and has its binary bytes taken for text.
bool ReadsInBinary(Oid type) {
  switch (type) {
    case BoolOid:
    case ByteaOid:
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
      return true;
    default:
      return IsTextType(type);
  }
}

std::string TypeName(Oid type) {
  switch (type) {
    case BoolOid:
      return "boolean";
    case ByteaOid:
      return "bytea";
    case Int8Oid:
      return "bigint";
    case Int2Oid:
      return "smallint";
    case Int4Oid:
      return "integer";
    case TextOid:
      return "text";
    case Float4Oid:
      return "real";
    case Float8Oid:
      return "double precision";
    case VarcharOid:
      return "character varying";
    case NumericOid:
      return "numeric";
    default:
      return "type " + std::to_string(type);
  }
}

// The parameter's type alone fixes how many bytes are added: a 1 goes out as 00 01 from
// AppendInt16 and as 00 00 00 01 from AppendInt32. No length is written in front.
void AppendInt16(std::string& out, std::int16_t value) { AppendBigEndian(out, value); }
void AppendInt32(std::string& out, std::int32_t value) { AppendBigEndian(out, value); }
void AppendInt64(std::string& out, std::int64_t value) { AppendBigEndian(out, value); }
void AppendFloat64(std::string& out, double value) { AppendBigEndian(out, value); }
void AppendFloat32(std::string& out, float value) { AppendBigEndian(out, value); }

// Each size is read at its own width so that the sign carries over on widening: FF FE gives -2,
// while a 64-bit read of the same two bytes would give 65534.
std::int64_t ReadSigned(std::string_view bytes) {
  switch (bytes.size()) {
    case 1:
      return ReadBigEndian<std::int8_t>(bytes);
    case 2:
      return ReadBigEndian<std::int16_t>(bytes);
    case 4:
      return ReadBigEndian<std::int32_t>(bytes);
    default:
      return ReadBigEndian<std::int64_t>(bytes);
  }
}

double ReadFloat(std::string_view bytes) {
  return bytes.size() == 4 ? ReadBigEndian<float>(bytes) : ReadBigEndian<double>(bytes);
}

// The binary form: digit count, weight (of the first digit, in powers of
// 10000), sign, display scale, then the digits in base 10000.
std::string NumericText(std::string_view bytes) {
  // The four header fields take eight bytes, and the digits start right after them.
  if (bytes.size() < 8) return "0";
  const int count = ReadBigEndian<std::int16_t>(bytes.substr(0, 2));
  const int weight = ReadBigEndian<std::int16_t>(bytes.substr(2, 2));
  const auto sign = ReadBigEndian<std::uint16_t>(bytes.substr(4, 2));
  const int scale = ReadBigEndian<std::int16_t>(bytes.substr(6, 2));
  if (sign == 0xC000) return "NaN";
  if (sign == 0xD000) return "Infinity";
  if (sign == 0xF000) return "-Infinity";
  // Groups outside those sent count as 0, because zero groups at the end may be left off: 10000
  // can come as the single digit 1 with weight 1. A negative index stands for zero groups between
  // the point and the first digit.
  auto digit = [&](int i) -> int {
    const std::size_t at = 8 + static_cast<std::size_t>(i) * 2;
    return i >= 0 && i < count && at + 2 <= bytes.size() ? ReadBigEndian<std::int16_t>(bytes.substr(at, 2)) : 0;
  };
  std::string out = sign == 0x4000 ? "-" : "";
  if (weight < 0) {
    out += '0';
  } else {
    out += std::to_string(digit(0));
    for (int i = 1; i <= weight; ++i) {
      const std::string group = std::to_string(digit(i));
      // Groups after the first are padded to four places: digits 1 and 5 with weight 1 make "1"
      // and "0005", so 10005.
      out.append(4 - group.size(), '0') += group;
    }
  }
  if (scale > 0) {
    out += '.';
    std::string fraction;
    // The first group after the point has index weight + 1. For 0.00001234 (weight -2, digit 1234,
    // scale 8) that is -1, which gives "0000", and then index 0 gives "1234".
    for (int i = weight + 1; static_cast<int>(fraction.size()) < scale; ++i) {
      const std::string group = std::to_string(digit(i));
      fraction.append(4 - group.size(), '0') += group;
    }
    // Groups come in fours but the scale need not: 12.50 has the fraction group 5000 and scale 2,
    // so "50" is kept.
    out += fraction.substr(0, static_cast<std::size_t>(scale));
  }
  return out;
}

Cell DecodeCell(Oid type, bool binary, std::string_view value, bool isNull) {
  // Tested before the value is looked at, since an empty value may also be a real empty string.
  if (isNull) return {};
  return binary ? BinaryCell(type, value) : TextCell(type, value);
}

std::int64_t CellInt(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Integer:
      return cell.integer;
    case Cell::Kind::Real:
      return Clamped(cell.real);
    case Cell::Kind::Text:
    case Cell::Kind::Bytes:
      return TextInt(cell.Bytes());
    case Cell::Kind::Decimal:
      // Read from owned directly: ownsBytes is not set for a Decimal, so Bytes() would return the
      // empty raw.
      return TextInt(cell.owned);
    case Cell::Kind::Null:
      break;
  }
  return 0;
}

double CellReal(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Integer:
      return static_cast<double>(cell.integer);
    case Cell::Kind::Real:
      return cell.real;
    case Cell::Kind::Text:
    case Cell::Kind::Bytes:
      return TextReal(cell.Bytes());
    case Cell::Kind::Decimal:
      if (cell.owned == "NaN") return std::numeric_limits<double>::quiet_NaN();
      // Matches both signs; the first character then tells them apart.
      if (cell.owned.ends_with("Infinity")) {
        return cell.owned.front() == '-' ? -std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::infinity();
      }
      return TextReal(cell.owned);
    case Cell::Kind::Null:
      break;
  }
  return 0;
}

// The string is a copy, so it may outlive the received bytes. NULL and empty text both come out
// empty; a caller that must tell them apart looks at kind.
std::string CellText(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Integer:
      return std::to_string(cell.integer);
    case Cell::Kind::Real:
      return RoundTripForm(cell.real);
    case Cell::Kind::Text:
    case Cell::Kind::Bytes:
      return std::string(cell.Bytes());
    case Cell::Kind::Decimal:
      return cell.owned;
    case Cell::Kind::Null:
      break;
  }
  return {};
}

}  // namespace qelta::archive::pg
