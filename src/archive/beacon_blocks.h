#pragma once

// The beacons, in blocks of consecutive ids: a row of beacon_blocks holds up
// to 4096 beacons as columns (earliest reception times, first logs,
// satellite times, telemetry bytes), so that adding a log writes a few
// hundred rows rather than a million, and a trend over the whole archive
// reads them back as quickly. Every block but the last is full; the last
// grows with each add until it is.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace qelta::archive {

class Database;

// A reception time that is not known.
inline constexpr std::int64_t NoTime = std::numeric_limits<std::int64_t>::min();

// Beacons per block: a block's telemetry is about 300 KiB.
inline constexpr std::size_t BeaconBlockSize = 4096;

// The columns of consecutive beacons, first to first + count - 1, as stored:
// little-endian, a fixed width per beacon.
struct BeaconColumns {
  std::int64_t first = 0;
  std::size_t count = 0;
  std::span<const std::uint8_t> receivedMs;  // 8 bytes per beacon; NoTime: unknown
  std::span<const std::uint8_t> logId;       // 4 bytes per beacon
  std::span<const std::uint8_t> satTime;     // 8 bytes per beacon, an IEEE double
  std::span<const std::uint8_t> telemetry;   // TelemetrySize per beacon

  std::span<const std::uint8_t> Telemetry(std::size_t i) const;
  std::int64_t ReceivedMs(std::size_t i) const;
  std::int32_t LogId(std::size_t i) const;
  double SatTime(std::size_t i) const;
  // Whether every column holds count beacons.
  bool IsWhole() const;
};

// A block being made or changed, in memory.
class BeaconBlock {
 public:
  explicit BeaconBlock(std::int64_t first) : m_first(first) {}
  static BeaconBlock Copy(const BeaconColumns& columns);

  std::int64_t First() const { return m_first; }
  std::size_t Count() const { return m_count; }
  bool Full() const { return m_count >= BeaconBlockSize; }
  bool Holds(std::int64_t id) const { return id >= m_first && id < m_first + static_cast<std::int64_t>(m_count); }

  // The new beacon's id.
  std::int64_t Append(std::span<const std::uint8_t> telemetry, double satTime, std::int64_t receivedMs,
                      std::int32_t logId);
  void SetReceivedMs(std::int64_t id, std::int64_t receivedMs);
  BeaconColumns Columns() const;

 private:
  std::int64_t m_first;
  std::size_t m_count = 0;
  std::vector<std::uint8_t> m_receivedMs, m_logId, m_satTime, m_telemetry;
};

void CreateBeaconBlocks(Database& db);
// Adds the block or replaces the one with its first id.
void WriteBeaconBlock(Database& db, const BeaconBlock& block);
// The number of beacons (ids are 1 to it), from the last block.
std::int64_t LastBeaconId(Database& db);
// The block whose first id is first, if there is one.
std::optional<BeaconBlock> ReadBeaconBlock(Database& db, std::int64_t first);
// The first id of the block that holds beacon id (ids are 1 and up): every
// block but the last is full.
constexpr std::int64_t BlockStart(std::int64_t id) {
  constexpr auto size = static_cast<std::int64_t>(BeaconBlockSize);
  return (id - 1) / size * size + 1;
}

// Every block in id order, inside the caller's transaction. A block whose
// columns do not hold its beacons, or that does not follow the one before,
// throws QeltaError: the archive is damaged.
void ReadBeaconColumns(Database& db, const std::function<void(const BeaconColumns&)>& visit);

// Every beacon first found in log from is now first found in log to.
void MoveFirstLog(Database& db, std::int64_t from, std::int64_t to);

}  // namespace qelta::archive
