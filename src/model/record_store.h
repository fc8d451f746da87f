#pragma once

#include <cstddef>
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

  void Clear() { m_records.clear(); }
  // Room for count records, so that adding them never moves the others.
  void Reserve(std::size_t count) { m_records.reserve(count); }
  void Add(const TelemetryRecord& record) { m_records.push_back(record); }
  void Swap(RecordStore& other) noexcept { m_records.swap(other.m_records); }

 private:
  std::vector<TelemetryRecord> m_records;
};

}  // namespace qelta
