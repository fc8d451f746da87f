#pragma once

// Which of a batch's receptions first held each telemetry, by the bytes: an
// open-addressed table of reception numbers, so that a million lookups cost
// a cache miss or two each rather than a node of a map apiece.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qelta::archive {

class TelemetryIndex {
 public:
  // Room for up to count receptions.
  explicit TelemetryIndex(std::size_t count = 0) {
    std::size_t size = 16;
    while (size < count * 2) size *= 2;
    m_slots.assign(size, Empty);
  }

  // The first reception given whose bytes equal those of reception i; i
  // itself when none did. bytesOf(n) gives reception n's bytes.
  template <typename BytesOf>
  std::size_t FirstOf(std::size_t i, BytesOf bytesOf) {
    const std::span<const std::uint8_t> bytes = bytesOf(i);
    for (std::size_t slot = Start(bytes);; slot = (slot + 1) & Mask()) {
      if (m_slots[slot] == Empty) {
        m_slots[slot] = static_cast<std::uint32_t>(i);
        return i;
      }
      if (Equal(bytesOf(m_slots[slot]), bytes)) return m_slots[slot];
    }
  }

  // The reception first given with these bytes, if any.
  template <typename BytesOf>
  std::optional<std::size_t> Find(std::span<const std::uint8_t> bytes, BytesOf bytesOf) const {
    for (std::size_t slot = Start(bytes);; slot = (slot + 1) & Mask()) {
      if (m_slots[slot] == Empty) return std::nullopt;
      if (Equal(bytesOf(m_slots[slot]), bytes)) return m_slots[slot];
    }
  }

 private:
  static constexpr std::uint32_t Empty = UINT32_MAX;

  std::size_t Mask() const { return m_slots.size() - 1; }
  std::size_t Start(std::span<const std::uint8_t> bytes) const {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return std::hash<std::string_view>{}(text)&Mask();
  }
  static bool Equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
  }

  std::vector<std::uint32_t> m_slots;
};

}  // namespace qelta::archive
