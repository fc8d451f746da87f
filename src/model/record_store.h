#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "model/telemetry_record.h"

namespace qelta {

// The records of the last load, in log order. Records are numbered from 1,
// as the user sees them ("#1 / N"); there is no record 0. The store grows
// with the log: there is no fixed limit on the number of beacons.
class RecordStore {
 public:
  std::size_t TlmCount() const { return m_records.size(); }
  // n from 1 to TlmCount().
  const TelemetryRecord& Tlm(std::size_t n) const { return m_records[n - 1]; }
  const std::vector<TelemetryRecord>& Records() const { return m_records; }

  // When record n was received, in ms since 1970-01-01 UTC, if the log
  // says so.
  std::optional<std::int64_t> ReceivedMs(std::size_t n) const {
    if (n - 1 >= m_receivedMs.size() || m_receivedMs[n - 1] == NoTime) return std::nullopt;
    return m_receivedMs[n - 1];
  }
  // Whether any record has its reception time.
  bool HasReceptionTimes() const { return !m_receivedMs.empty(); }

  void Clear() {
    m_records.clear();
    m_receivedMs.clear();
  }
  // Room for count records, so that adding them never moves the others.
  void Reserve(std::size_t count) { m_records.reserve(count); }
  void Add(const TelemetryRecord& record, std::optional<std::int64_t> receivedMs = std::nullopt) {
    m_records.push_back(record);
    if (receivedMs.has_value() && m_receivedMs.empty()) m_receivedMs.reserve(m_records.capacity());
    if (receivedMs.has_value() || !m_receivedMs.empty()) {
      // Logs without times never pay for the times.
      m_receivedMs.resize(m_records.size() - 1, NoTime);
      m_receivedMs.push_back(receivedMs.value_or(NoTime));
    }
  }
  void Swap(RecordStore& other) noexcept {
    m_records.swap(other.m_records);
    m_receivedMs.swap(other.m_receivedMs);
  }

 private:
  static constexpr std::int64_t NoTime = std::numeric_limits<std::int64_t>::min();

  std::vector<TelemetryRecord> m_records;
  // Empty while no record has a time; else one per record, NoTime where unknown.
  std::vector<std::int64_t> m_receivedMs;
};

}  // namespace qelta
