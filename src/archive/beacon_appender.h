#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "archive/beacon_blocks.h"
#include "archive/sqlite_db.h"

namespace qelta::archive {

// The beacons' side of one add, inside its transaction: new beacons go onto
// the last block, earlier reception times into the blocks that hold those
// beacons, and the bytes of archived beacons are read back for the
// duplicate check. Nothing is written before Finish, except each block that
// fills up.
class BeaconAppender {
 public:
  explicit BeaconAppender(Database& db);

  // The new beacon's id.
  std::int64_t Append(std::span<const std::uint8_t> telemetry, double satTime, std::optional<std::int64_t> receivedMs,
                      std::int64_t logId);
  // Whether beacon id holds exactly these telemetry bytes.
  bool HasBytes(std::int64_t id, std::span<const std::uint8_t> telemetry);
  // The beacon was received at this time too: it becomes its time if it is
  // the earliest known.
  void NoteEarlier(std::int64_t id, std::int64_t receivedMs);
  // Writes every block changed; before the commit.
  void Finish();

 private:
  struct Times {
    std::vector<std::uint8_t> receivedMs;  // the block's column
    bool changed = false;
  };
  Times& TimesOf(std::int64_t first);
  std::span<const std::uint8_t> StoredTelemetry(std::int64_t id);

  Database& m_db;
  BeaconBlock m_last;
  bool m_lastChanged = false;
  std::map<std::int64_t, Times> m_times;  // of full blocks, by first id
  BlobReader m_telemetry;
  // A run of duplicates reads its block whole; a lone one, its own bytes.
  std::int64_t m_heldFirst = 0, m_lastLookedUp = 0;
  std::vector<std::uint8_t> m_held, m_one;
};

}  // namespace qelta::archive
