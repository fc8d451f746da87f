#pragma once

// What the tools' option parsers share: numbers read whole, values quoted
// in messages.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace qelta::options {

// The whole of text as a number, or nothing (empty, trailing characters,
// out of range).
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Built piece by piece: operator+ on a temporary trips a false -Wrestrict in g++ 12.
inline std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

}  // namespace qelta::options
