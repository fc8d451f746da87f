#include "archive/beacon_keys.h"

#include <vector>

#include "archive/beacon_blocks.h"
#include "archive/sqlite_db.h"

namespace qelta::archive {
namespace {

constexpr std::size_t FirstSlots = 1024;
// How far ahead slots are brought into the cache: enough to cover a trip
// to memory.
constexpr std::size_t PrefetchAhead = 16;

}  // namespace

// Eight bytes at a time through a multiply-and-fold mix, then a final mix
// so that the low bits, which choose the slot, depend on every byte.
std::uint64_t TelemetryKey(std::span<const std::uint8_t> telemetry) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ telemetry.size();
  std::size_t i = 0;
  for (; i + 8 <= telemetry.size(); i += 8) {
    std::uint64_t word = 0;
    for (int b = 7; b >= 0; --b) word = (word << 8) | telemetry[i + static_cast<std::size_t>(b)];
    h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
    h ^= h >> 31;
  }
  for (; i < telemetry.size(); ++i) h = (h ^ telemetry[i]) * 0x100000001b3ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

void BeaconKeys::Refresh(Database& db) {
  // data_version changes when another connection commits, never for our own.
  const std::int64_t version = db.QueryInt("PRAGMA data_version");
  if (m_loaded && version == m_dataVersion) return;
  const auto beacons = static_cast<std::size_t>(LastBeaconId(db));
  std::size_t slots = FirstSlots;
  while (slots < beacons * 2) slots *= 2;
  m_slots.assign(slots, Slot{});
  m_used = 0;
  std::vector<std::uint64_t> keys;
  ReadBeaconColumns(db, [&](const BeaconColumns& block) {
    keys.resize(block.count);
    for (std::size_t i = 0; i < block.count; ++i) keys[i] = TelemetryKey(block.Telemetry(i));
    for (std::size_t i = 0; i < block.count; ++i) {
      if (i + PrefetchAhead < block.count) Prefetch(keys[i + PrefetchAhead]);
      Add(keys[i], block.first + static_cast<std::int64_t>(i));
    }
  });
  m_dataVersion = version;
  m_loaded = true;
}

void BeaconKeys::Candidates(std::uint64_t key, std::vector<std::int64_t>& ids) const {
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t s = key & mask; m_slots[s].id != 0; s = (s + 1) & mask) {
    if (m_slots[s].key == key) ids.push_back(m_slots[s].id);
  }
}

void BeaconKeys::Add(std::uint64_t key, std::int64_t id) {
  if (m_slots.empty() || 10 * (m_used + 1) > 7 * m_slots.size()) Grow();
  const std::size_t mask = m_slots.size() - 1;
  std::size_t s = key & mask;
  while (m_slots[s].id != 0) s = (s + 1) & mask;
  m_slots[s] = {key, id};
  ++m_used;
}

void BeaconKeys::Grow() {
  std::vector<Slot> old(m_slots.empty() ? FirstSlots : 2 * m_slots.size());
  old.swap(m_slots);
  m_used = 0;
  for (const Slot& slot : old) {
    if (slot.id != 0) Add(slot.key, slot.id);
  }
}

}  // namespace qelta::archive
