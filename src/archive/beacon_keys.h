#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qelta::archive {

class Database;

// Every archived beacon's hash with its id, held in memory between adds, so
// that a beacon whose hash the archive has never seen is added without a
// lookup, and a known one is checked against the bytes of its candidates
// only. Read afresh whenever another program has written to the archive.
class BeaconKeys {
 public:
  // Inside the write transaction: makes the keys those of the archive.
  void Refresh(Database& db);
  // After a rolled-back add: read afresh next time.
  void Invalidate() { m_loaded = false; }
  // After a committed add: the keys added join the sorted ones.
  void Settle();

  // The ids of the beacons with this hash, appended to ids.
  void Candidates(std::int64_t hash, std::vector<std::int64_t>& ids) const;
  void Add(std::int64_t hash, std::int64_t id);

 private:
  using Key = std::pair<std::int64_t, std::int64_t>;  // hash, id
  bool m_loaded = false;
  std::int64_t m_dataVersion = 0;
  std::vector<Key> m_sorted;
  std::unordered_multimap<std::int64_t, std::int64_t> m_recent;  // added since the last Settle
};

}  // namespace qelta::archive
