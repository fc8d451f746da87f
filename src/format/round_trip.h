#pragma once

#include <cstddef>
#include <string>

namespace qelta {

// The round-trip form: the shortest text that reads back (strtod, any CSV
// tool) to the very same double, with '.' whatever the locale: "0.1",
// "-0", "100", "1e+21", "5e-324", "nan", "inf". For exports that must lose
// nothing; what people read stays in the fixed form.

// Longest text WriteRoundTrip can produce, so callers can size a buffer.
inline constexpr std::size_t MaxRoundTripLength = 32;

// Writes the round-trip form of value at out and returns the end. out must
// have room for MaxRoundTripLength characters.
char* WriteRoundTrip(double value, char* out);

std::string RoundTripForm(double value);

}  // namespace qelta
