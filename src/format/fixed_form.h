#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace qelta {

// The fixed form: at least one digit before the decimal separator, exactly
// two after it, an exact half of the last place rounded away from zero
// (judged on the exact binary value, so 2.675 gives 2.67 and 0.625 gives
// 0.63), a leading "-" for any negative value (-0.001 gives -0.00), no
// thousands separators.

// Longest text WriteFixed can produce (sign, 309 digits, separator, two
// decimals), so callers can size a buffer.
inline constexpr std::size_t MaxFixedLength = 320;

// Writes the fixed form of value at out and returns the end. out must have
// room for MaxFixedLength characters. Fast: the hot path of the CSV export.
char* WriteFixed(double value, char decimalSeparator, char* out);

// Writes each value in the fixed form followed by fieldEnd and returns the
// end; out must have room for MaxFixedLength + 1 characters per value.
char* WriteFixedFields(std::span<const double> values, char decimalSeparator, char fieldEnd, char* out);

std::string FixedForm(double value, char decimalSeparator);

// Slow reference from the exact decimal expansion of the double; used for
// values beyond the fast path and to check it.
std::string FixedFormExact(double value, char decimalSeparator);

// The fixed form with the given number of decimals (at least one) instead
// of two, on the same terms: exact halves away from zero, no exponent.
// Slow (from the exact expansion); for texts written now and then, such
// as a station's coordinates.
std::string FixedDecimals(double value, int decimals, char decimalSeparator);

// The exact decimal value of a finite double, e.g. 0.1 gives
// "0.1000000000000000055511151231257827021181583404541015625".
std::string ExactDecimal(double value);

}  // namespace qelta
