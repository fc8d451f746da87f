#include "format/fixed_form.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qelta {
namespace {

// Beyond this magnitude the split product's error bounds no longer hold;
// such values take the big-decimal path (no telemetry channel comes near it).
constexpr double FastLimit = 1099511627776.0;  // 2^40

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The text of every whole number below 10^4 without leading zeros: its
// characters in the low four bytes, its length in the fifth. One load and
// one store write it, where testing for the number of digits would branch.
struct SmallWholeTable {
  std::uint64_t entries[10000];
};
constexpr SmallWholeTable MakeSmallWholeTable() {
  SmallWholeTable table{};
  for (std::uint32_t v = 0; v < 10000; ++v) {
    const std::uint32_t length = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : 4;
    std::uint64_t entry = std::uint64_t{length} << 32;
    std::uint32_t rest = v;
    for (std::uint32_t i = length; i-- > 0;) {
      entry |= std::uint64_t{'0' + rest % 10} << (8 * i);
      rest /= 10;
    }
    table.entries[v] = entry;
  }
  return table;
}
constexpr SmallWholeTable SmallWhole = MakeSmallWholeTable();

// Below this product the rounded a*100 is within 2^-23 of the exact one.
constexpr double PlainProductLimit = 1073741824.0;  // 2^30
// Fractions this far from one half are judged safely on the rounded product.
constexpr double HalfMargin = 1.0 / 1048576.0;  // 2^-20

// |value| * 100 rounded to a whole number, an exact half away from zero,
// judged on the exact binary value. For |value| < 2^40.
//
// WriteFixed decides from the rounded product a*100 where its error is far
// below the distance of its fraction from one half; near a half, or for
// large values, this exact product decides:
//
// a*100 = (a*25)*4, and 4 is exact. a*25 is formed exactly as the sum of two
// doubles by splitting a into 26-bit halves (each half times 25 is exact),
// then rounded to p with the rounding error e kept (Fast2Sum). With
// n = floor(p) and f = p - n (exact), the exact product is n + f + e, and the
// fraction reaches one half exactly when (f - 0.5) + e >= 0: f - 0.5 is exact
// for f >= 0.25 and the sum of two exact doubles keeps its sign; for f < 0.25
// the error e (at most 2^-6 here) cannot lift it to one half.
std::uint64_t HundredthsExact(double a) {
  constexpr double Splitter = 134217729.0;  // 2^27 + 1
  const double t = Splitter * a;
  const double hi = t - (t - a);
  const double lo = a - hi;
  const double hi25 = hi * 25.0;
  const double lo25 = lo * 25.0;
  const double p25 = hi25 + lo25;
  const double e25 = lo25 - (p25 - hi25);
  const double p = p25 * 4.0;
  const double e = e25 * 4.0;
  const double n = static_cast<double>(static_cast<std::int64_t>(p));  // floor, as p >= 0
  const double f = p - n;
  const double d = (f - 0.5) + e;
  return static_cast<std::uint64_t>(n) + (d >= 0.0 ? 1u : 0u);
}

constexpr std::uint64_t PowersOf10[] = {1u,
                                        10u,
                                        100u,
                                        1000u,
                                        10000u,
                                        100000u,
                                        1000000u,
                                        10000000u,
                                        100000000u,
                                        1000000000u,
                                        10000000000u,
                                        100000000000u,
                                        1000000000000u,
                                        10000000000000u,
                                        100000000000000u,
                                        1000000000000000u,
                                        10000000000000000u,
                                        100000000000000000u,
                                        1000000000000000000u,
                                        10000000000000000000u};

// Number of decimal digits of v, without a loop: log10 from the bit length,
// corrected by one comparison.
int DecimalDigits(std::uint64_t v) {
  const int bits = 64 - std::countl_zero(v | 1);
  const int log10 = (bits * 1233) >> 12;
  return log10 + 1 - ((v | 1) < PowersOf10[log10] ? 1 : 0);
}

// Writes v in decimal, back to front straight into out.
char* WriteUnsigned(std::uint64_t v, char* out) {
  char* const end = out + DecimalDigits(v);
  char* p = end;
  while (v >= 100) {
    const auto pair = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    p -= 2;
    std::memcpy(p, DigitPairs + pair, 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, DigitPairs + static_cast<unsigned>(v) * 2, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return end;
}

// Decimal digits, least significant first, for exact expansion.
using Digits = std::vector<std::uint8_t>;

void MultiplySmall(Digits& digits, unsigned factor) {
  unsigned carry = 0;
  for (auto& d : digits) {
    const unsigned v = d * factor + carry;
    d = static_cast<std::uint8_t>(v % 10);
    carry = v / 10;
  }
  while (carry) {
    digits.push_back(static_cast<std::uint8_t>(carry % 10));
    carry /= 10;
  }
}

// Adds one at digit index `at` (rounding up).
void IncrementAt(Digits& digits, std::size_t at) {
  for (std::size_t i = at;; ++i) {
    if (i == digits.size()) digits.push_back(0);
    if (digits[i] < 9) {
      ++digits[i];
      return;
    }
    digits[i] = 0;
  }
}

// |value| as digits (least significant first) and the count of those digits
// that lie behind the decimal point.
void ExactDigits(double value, Digits& digits, std::size_t& fractionDigits) {
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent);
  // mantissa * 2^53 is a whole number below 2^53.
  auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  exponent -= 53;
  digits.clear();
  while (m) {
    digits.push_back(static_cast<std::uint8_t>(m % 10));
    m /= 10;
  }
  if (digits.empty()) digits.push_back(0);
  fractionDigits = 0;
  for (; exponent > 0; --exponent) MultiplySmall(digits, 2);
  // m / 2^k == m * 5^k / 10^k
  for (; exponent < 0; ++exponent) {
    MultiplySmall(digits, 5);
    ++fractionDigits;
  }
  while (digits.size() <= fractionDigits) digits.push_back(0);
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string ExactDecimal(double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  Digits digits;
  std::size_t fraction = 0;
  ExactDigits(value, digits, fraction);
  std::string out = std::signbit(value) && value != 0 ? "-" : "";
  for (std::size_t i = digits.size(); i-- > fraction;) out += static_cast<char>('0' + digits[i]);
  std::size_t last = 0;  // drop trailing zeros of the fraction
  while (last < fraction && digits[last] == 0) ++last;
  if (last < fraction) {
    out += '.';
    for (std::size_t i = fraction; i-- > last;) out += static_cast<char>('0' + digits[i]);
  }
  return out;
}

std::string FixedFormExact(double value, char decimalSeparator) { return FixedDecimals(value, 2, decimalSeparator); }

std::string FixedDecimals(double value, int decimals, char decimalSeparator) {
  if (!std::isfinite(value)) return NonFinite(value);
  const auto kept = static_cast<std::size_t>(decimals < 1 ? 1 : decimals);
  Digits digits;
  std::size_t fraction = 0;
  ExactDigits(value, digits, fraction);
  // Keep the decimals: look at the first dropped digit and those behind it.
  if (fraction > kept) {
    const std::size_t firstDropped = fraction - kept - 1;
    const bool roundUp = digits[firstDropped] >= 5;  // >= half: away from zero
    digits.erase(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(firstDropped + 1));
    fraction = kept;
    if (roundUp) IncrementAt(digits, 0);
  }
  while (fraction < kept) {
    digits.insert(digits.begin(), 0);
    ++fraction;
  }
  while (digits.size() < kept + 1) digits.push_back(0);
  std::string out = value < 0 ? "-" : "";
  std::size_t top = digits.size();
  while (top > kept + 1 && digits[top - 1] == 0) --top;
  for (std::size_t i = top; i-- > kept;) out += static_cast<char>('0' + digits[i]);
  out += decimalSeparator;
  for (std::size_t i = kept; i-- > 0;) out += static_cast<char>('0' + digits[i]);
  return out;
}

namespace {

// A whole number below 10^4 without leading zeros, from its table entry.
// The store is four bytes wide: callers write at least three more bytes
// after the returned end, which covers any spare ones.
[[gnu::always_inline]] inline char* WriteSmallWhole(std::uint32_t v, char* out) {
  const std::uint64_t entry = SmallWhole.entries[v];
  std::memcpy(out, &entry, 4);
  return out + (entry >> 32);
}

// Exactly four digits of v < 10^4, leading zeros kept.
[[gnu::always_inline]] inline char* Write4(std::uint32_t v, char* out) {
  const std::uint32_t high = v / 100;
  std::memcpy(out, DigitPairs + high * 2, 2);
  std::memcpy(out + 2, DigitPairs + (v - high * 100) * 2, 2);
  return out + 4;
}

// A whole part of five digits or more: raw counts and the time counter.
[[gnu::noinline]] char* WriteLarge(std::uint64_t v, char* out) {
  if (v < 100000000) {
    const auto high = static_cast<std::uint32_t>(v / 10000);
    out = WriteSmallWhole(high, out);
    return Write4(static_cast<std::uint32_t>(v) - high * 10000, out);
  }
  if (v < 1000000000000) {
    const auto high = static_cast<std::uint32_t>(v / 100000000);
    const auto rest = static_cast<std::uint32_t>(v - std::uint64_t{high} * 100000000);
    const std::uint32_t middle = rest / 10000;
    out = WriteSmallWhole(high, out);
    out = Write4(middle, out);
    return Write4(rest - middle * 10000, out);
  }
  return WriteUnsigned(v, out);
}

// The whole part, the separator and the two decimals of a count of
// hundredths; 32 bits on the fast path, 64 on the wide one.
template <typename Count>
[[gnu::always_inline]] inline char* WriteHundredths(Count hundredths, char decimalSeparator, char* out) {
  const Count units = hundredths / 100;
  if (units < 10000) {
    out = WriteSmallWhole(static_cast<std::uint32_t>(units), out);
  } else if (units < 100000) {  // raw 16-bit counts
    const auto high = static_cast<std::uint32_t>(units / 10000);
    *out++ = static_cast<char>('0' + high);
    out = Write4(static_cast<std::uint32_t>(units) - high * 10000, out);
  } else {
    out = WriteLarge(units, out);
  }
  out[0] = decimalSeparator;
  std::memcpy(out + 1, DigitPairs + (hundredths - units * 100) * 2, 2);
  return out + 3;
}

// Values whose hundredths pass 2^30, or lie near a half, or are not finite.
[[gnu::noinline]] char* WriteFixedWide(double value, char decimalSeparator, char* out) {
  const double a = std::fabs(value);
  const double twice = a * 2.0;  // exact
  std::uint64_t hundredths = 0;
  if (twice < 9007199254740992.0 && twice == std::trunc(twice)) {
    // Whole numbers and halves (raw counts, the time counter) need no rounding.
    hundredths = static_cast<std::uint64_t>(twice) * 50;
  } else if (a < FastLimit) {
    hundredths = HundredthsExact(a);
  } else {  // also NaN
    const std::string slow = FixedFormExact(value, decimalSeparator);
    std::memcpy(out, slow.data(), slow.size());
    return out + slow.size();
  }
  *out = '-';
  out += value < 0 ? 1 : 0;
  return WriteHundredths<std::uint64_t>(hundredths, decimalSeparator, out);
}

}  // namespace

char* WriteFixed(double value, char decimalSeparator, char* out) {
  const double a = std::fabs(value);
  const double p = a * 100.0;
  if (!(p < PlainProductLimit)) return WriteFixedWide(value, decimalSeparator, out);
  const auto whole = static_cast<std::uint32_t>(p);
  const double d = (p - static_cast<double>(whole)) - 0.5;
  if (!(std::fabs(d) > HalfMargin)) return WriteFixedWide(value, decimalSeparator, out);
  *out = '-';
  out += value < 0 ? 1 : 0;
  return WriteHundredths<std::uint32_t>(whole + (d > 0.0 ? 1u : 0u), decimalSeparator, out);
}

char* WriteFixedFields(std::span<const double> values, char decimalSeparator, char fieldEnd, char* out) {
  for (const double value : values) {
    out = WriteFixed(value, decimalSeparator, out);
    *out++ = fieldEnd;
  }
  return out;
}

std::string FixedForm(double value, char decimalSeparator) {
  char buffer[MaxFixedLength];
  return std::string(buffer, WriteFixed(value, decimalSeparator, buffer));
}

}  // namespace qelta
