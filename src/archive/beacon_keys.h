#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qelta::archive {

class Database;

// Every archived beacon's key (a hash of its telemetry bytes) with its id,
// held in memory between adds, so that a beacon whose key the archive has
// never seen is added without asking SQLite, and a known one is checked
// against the bytes of its candidates only. The archive keeps no index for
// this: the keys are read with one pass over the beacons when first needed
// and again whenever another program has written to the archive.
class BeaconKeys {
 public:
  // Inside the write transaction: makes the keys those of the archive.
  void Refresh(Database& db);
  // After a rolled-back add: read afresh next time.
  void Invalidate() { m_loaded = false; }

  // The ids of the beacons with this key, appended to ids.
  void Candidates(std::uint64_t key, std::vector<std::int64_t>& ids) const;
  void Add(std::uint64_t key, std::int64_t id);
  // A hint that key is looked up soon: its slot is brought into the cache
  // meanwhile. The table is far larger than the cache, so each lookup
  // would otherwise wait for memory.
  void Prefetch(std::uint64_t key) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[key & (m_slots.size() - 1)]);
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::int64_t id = 0;  // 0: empty (archive ids start at 1)
  };
  void Grow();

  bool m_loaded = false;
  std::int64_t m_dataVersion = 0;
  // Open addressing with linear probing; a key may sit in several slots.
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

// The key of a beacon's telemetry bytes.
std::uint64_t TelemetryKey(std::span<const std::uint8_t> telemetry);

}  // namespace qelta::archive
