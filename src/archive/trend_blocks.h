#pragma once

// The beacons again, in blocks of consecutive ids, for reading the whole
// archive at once: a trends chart over a million beacons reads a few
// hundred rows instead of a million. The beacons table stays the truth; a
// block is made from its rows, dropped when one of them changes, and made
// again at the end of the next add. Reading falls back to the rows for
// ids no block holds, so a missing block costs time, never data.

#include <cstdint>
#include <functional>
#include <limits>
#include <span>

namespace qelta::archive {

class Database;

// A reception time that is not known.
inline constexpr std::int64_t NoTime = std::numeric_limits<std::int64_t>::min();

// Beacons per block: a block's telemetry is about 300 KiB.
inline constexpr std::int64_t TrendBlockBeacons = 4096;

// The first id of the block that holds beacon id (ids are 1 and up).
constexpr std::int64_t TrendBlockStart(std::int64_t id) {
  return (id - 1) / TrendBlockBeacons * TrendBlockBeacons + 1;
}

void CreateTrendBlocks(Database& db);

// Makes every block whose beacons are all archived and that is missing, in
// the caller's transaction.
void CompleteTrendBlocks(Database& db);

// The columns of consecutive beacons, first to first + count - 1.
struct BeaconColumns {
  std::int64_t first = 0;
  std::size_t count = 0;
  std::span<const std::uint8_t> telemetry;  // TelemetrySize per beacon
  std::span<const std::uint8_t> receivedMs;  // 8 bytes per beacon, little-endian; NoTime: unknown
  std::span<const std::uint8_t> logId;       // 4 bytes per beacon, little-endian

  std::span<const std::uint8_t> Telemetry(std::size_t i) const;
  std::int64_t ReceivedMs(std::size_t i) const;
  std::int32_t LogId(std::size_t i) const;
};

// Every beacon with an id up to lastId, in id order, in runs of consecutive
// ids: the blocks, and the rows no block holds. Inside the caller's read
// transaction.
void ReadBeaconColumns(Database& db, std::int64_t lastId, const std::function<void(const BeaconColumns&)>& visit);

}  // namespace qelta::archive
