#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace qelta::ui {

// When each record's frame was received, beside the records and numbered
// like them from 1. A log without timestamp frames costs nothing: the times
// are kept only once one record has one.
class ReceptionTimes {
 public:
  void Clear() {
    m_count = 0;
    m_ms.clear();
  }
  void Add(std::optional<std::int64_t> ms) {
    if (ms && m_ms.size() < m_count) m_ms.resize(m_count, None);
    if (!m_ms.empty() || ms) m_ms.push_back(ms ? *ms : None);
    ++m_count;
  }
  // n from 1 to the number added.
  std::optional<std::int64_t> At(std::size_t n) const {
    if (n < 1 || n > m_ms.size() || m_ms[n - 1] == None) return std::nullopt;
    return m_ms[n - 1];
  }
  std::size_t Count() const { return m_count; }
  void Swap(ReceptionTimes& other) noexcept {
    std::swap(m_count, other.m_count);
    m_ms.swap(other.m_ms);
  }

 private:
  static constexpr std::int64_t None = std::numeric_limits<std::int64_t>::min();
  std::size_t m_count = 0;
  std::vector<std::int64_t> m_ms;  // empty until a record has a time
};

}  // namespace qelta::ui
