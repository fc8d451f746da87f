#include "archive/beacon_keys.h"

#include <algorithm>

#include "archive/sqlite_db.h"

namespace qelta::archive {

void BeaconKeys::Refresh(Database& db) {
  // data_version changes when another connection commits, never for our own.
  const std::int64_t version = db.QueryInt("PRAGMA data_version");
  if (m_loaded && version == m_dataVersion) return;
  m_sorted.clear();
  m_recent.clear();
  m_sorted.reserve(static_cast<std::size_t>(db.QueryInt("SELECT max(id) FROM beacons")));
  // The index holds hash and id in hash order: read alone, without the rows.
  Statement read = db.Prepare("SELECT hash, id FROM beacons INDEXED BY beacons_by_hash ORDER BY hash, id");
  while (read.Step()) m_sorted.emplace_back(read.Int(0), read.Int(1));
  m_dataVersion = version;
  m_loaded = true;
}

void BeaconKeys::Settle() {
  if (m_recent.empty()) return;
  const auto middle = static_cast<std::ptrdiff_t>(m_sorted.size());
  m_sorted.insert(m_sorted.end(), m_recent.begin(), m_recent.end());
  std::sort(m_sorted.begin() + middle, m_sorted.end());
  std::inplace_merge(m_sorted.begin(), m_sorted.begin() + middle, m_sorted.end());
  m_recent.clear();
}

void BeaconKeys::Candidates(std::int64_t hash, std::vector<std::int64_t>& ids) const {
  auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), Key{hash, INT64_MIN});
  for (; it != m_sorted.end() && it->first == hash; ++it) ids.push_back(it->second);
  const auto [first, last] = m_recent.equal_range(hash);
  for (auto r = first; r != last; ++r) ids.push_back(r->second);
}

void BeaconKeys::Add(std::int64_t hash, std::int64_t id) { m_recent.emplace(hash, id); }

}  // namespace qelta::archive
