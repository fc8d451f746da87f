#pragma once

#include <cstddef>
#include <string>

namespace qelta::testing {

// How often what stands in text, overlapping occurrences included.
inline std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
  return found;
}

}  // namespace qelta::testing
