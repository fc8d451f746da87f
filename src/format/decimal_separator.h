#pragma once

#include <string_view>

namespace qelta {

// The decimal separator to write for a locale whose separator is the given
// UTF-8 text: that character when it is a single printable ASCII character
// (the files are 8-bit text), "." otherwise.
constexpr char DecimalSeparatorFor(std::string_view localeSeparator) {
  if (localeSeparator.size() == 1 && localeSeparator[0] > 0x20 && localeSeparator[0] < 0x7F) {
    return localeSeparator[0];
  }
  return '.';
}

}  // namespace qelta
