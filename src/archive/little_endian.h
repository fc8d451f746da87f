#pragma once

// Fixed-width integers in the archive's blobs: little-endian whatever the
// machine, so that an archive moves between machines as a file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace qelta::archive {

template <typename T>
void PutLittleEndian(std::vector<std::uint8_t>& out, T value) {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// The i-th value of a column of them.
template <typename T>
void SetLittleEndian(std::span<std::uint8_t> column, std::size_t i, T value) {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t k = 0; k < sizeof(T); ++k) column[i * sizeof(T) + k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

template <typename T>
T GetLittleEndian(std::span<const std::uint8_t> column, std::size_t i) {
  std::make_unsigned_t<T> bits = 0;
  for (std::size_t k = 0; k < sizeof(T); ++k) {
    bits |= static_cast<std::make_unsigned_t<T>>(column[i * sizeof(T) + k]) << (8 * k);
  }
  return static_cast<T>(bits);
}

}  // namespace qelta::archive
