#include "format/column_name.h"

namespace qelta {

std::string ColumnName(std::string_view caption) {
  std::string name;
  bool gap = false;  // other characters seen since the last letter or digit
  for (const char c : caption) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z', digit = c >= '0' && c <= '9';
    if (!lower && !upper && !digit) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += upper ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name;
}

}  // namespace qelta
