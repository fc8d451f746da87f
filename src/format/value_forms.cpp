/*
 * Turns channel values into display text and keeps no state. DisplayText picks a form by kind; the
 * hexadecimal and integer forms round half to even, then share WholeText, which takes digits from
 * a 64-bit integer while the magnitude fits and from the double's exact value beyond that.
 * SatTimeText puts a range check in front of FormatSatTime and falls back to the integer form.
 */
#include "format/value_forms.h"

#include <cmath>

#include "format/fixed_form.h"

namespace qelta {
namespace {

// Doubles at or beyond 2^63 do not fit an int64; their whole-number text
// comes from the exact expansion (they are whole numbers already).
constexpr double Int64Limit = 9223372036854775808.0;

// Digits come out lowest first and are reversed at the end; testing after the first pass makes
// zero give "0". The base may be at most 16.
std::string UnsignedText(std::uint64_t v, int base) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string reversed;
  do {
    reversed += Digits[v % static_cast<unsigned>(base)];
    v /= static_cast<unsigned>(base);
  } while (v);
  return {reversed.rbegin(), reversed.rend()};
}

// A whole-number double in the given base, with "-" when negative.
std::string WholeText(double whole, int base) {
  if (!std::isfinite(whole)) return FixedFormExact(whole, '.');
  // Negative zero is not below zero, so -0.3, rounded to -0.0, prints as "0".
  const std::string sign = whole < 0 ? "-" : "";
  const double magnitude = std::fabs(whole);
  if (magnitude < Int64Limit) return sign + UnsignedText(static_cast<std::uint64_t>(magnitude), base);
  if (base == 10) return ExactDecimal(whole);
  // Hex of a huge whole double: its binary digits are exact.
  int exponent = 0;
  // The mantissa lies in [0.5, 1), so scaling by 2^53 gives a whole number without loss. For 2^63
  // that is 2^52, a 1 and 13 zeros in hex, with exponent 11 left: two more zeros, then a shift by
  // 3 turns the 1 into 8.
  const double mantissa = std::frexp(magnitude, &exponent);
  std::string text = UnsignedText(static_cast<std::uint64_t>(std::ldexp(mantissa, 53)), 16);
  for (exponent -= 53; exponent >= 4; exponent -= 4) text += '0';
  // Remaining 0-3 bits: scale the digits by 2^exponent.
  std::uint64_t carry = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    const std::uint64_t digit = (*it <= '9' ? *it - '0' : *it - 'A' + 10);
    // At most 15 * 8 + 7 = 127, so the carry stays a single digit.
    const std::uint64_t v = (digit << exponent) + carry;
    *it = "0123456789ABCDEF"[v & 15];
    carry = v >> 4;
  }
  if (carry) text.insert(text.begin(), "0123456789ABCDEF"[carry]);
  return sign + text;
}

// Channel 0 always holds a whole byte; anything else keeps its low 8 bits.
std::uint8_t LowByte(double value) {
  // fmod keeps the sign, so -1 becomes 255 below; infinity and NaN give NaN, hence 0.
  const double r = std::fmod(RoundHalfEven(value), 256.0);
  if (!std::isfinite(r)) return 0;
  return static_cast<std::uint8_t>(r < 0 ? r + 256.0 : r);
}

}  // namespace

std::string ByteToBits(std::uint8_t b) {
  std::string bits(8, '0');
  for (int i = 0; i < 8; ++i) {
    if (b & (0x80 >> i)) bits[static_cast<std::size_t>(i)] = '1';
  }
  return bits;
}

double RoundHalfEven(double value) {
  const double rounded = std::round(value);  // halves away from zero
  // 2.5 rounds to 3, which is odd, and steps back to 2; -2.5 goes from -3 to -2, while 3.5 stays
  // 4.
  if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(rounded, 2.0) != 0.0) {
    return rounded - std::copysign(1.0, value);
  }
  return rounded;
}

std::string HexForm(double value) { return WholeText(RoundHalfEven(value), 16); }

std::string IntegerForm(double value) { return WholeText(RoundHalfEven(value), 10); }

std::string FormatSatTime(std::int64_t seconds) {
  const bool negative = seconds < 0;
  // Negating as unsigned stays defined even for INT64_MIN.
  const std::uint64_t s = negative ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  const std::uint64_t days = s / 86400;
  const auto rest = static_cast<unsigned>(s % 86400);
  std::string text = negative ? "-" : "";
  text += UnsignedText(days, 10);
  text += "d ";
  for (const unsigned part : {rest / 3600, rest % 3600 / 60, rest % 60}) {
    if (text.back() != ' ') text += ':';
    text += static_cast<char>('0' + part / 10);
    text += static_cast<char>('0' + part % 10);
  }
  return text;
}

std::string SatTimeText(double channel3Value) {
  const double seconds = RoundHalfEven(channel3Value);
  // Written as a negation so that NaN fails too; the upper bound keeps the cast below defined.
  if (!(seconds >= 0 && seconds < Int64Limit)) return IntegerForm(channel3Value);
  return FormatSatTime(static_cast<std::int64_t>(seconds));
}

std::string DisplayText(double value, DisplayKind kind, char decimalSeparator) {
  switch (kind) {
    case DisplayKind::Bits:
      return ByteToBits(LowByte(value));
    case DisplayKind::Hex:
      return HexForm(value);
    case DisplayKind::Integer:
    case DisplayKind::Time:
      return IntegerForm(value);
    case DisplayKind::Fixed:
      break;
  }
  return FixedForm(value, decimalSeparator);
}

}  // namespace qelta
