#include "format/round_trip.h"

#include <charconv>

namespace qelta {

char* WriteRoundTrip(double value, char* out) {
  // std::to_chars is used here and only here: its shortest round-trip form
  // is exactly what this form asks for, independent of the locale. The
  // fixed form must round the exact binary value half away from zero,
  // which to_chars' fixed precision does not promise, so it has its own
  // routine (format/fixed_form.h).
  return std::to_chars(out, out + MaxRoundTripLength, value).ptr;
}

std::string RoundTripForm(double value) {
  char text[MaxRoundTripLength];
  return std::string(text, WriteRoundTrip(value, text));
}

}  // namespace qelta
