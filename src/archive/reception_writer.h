#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "archive/archive_types.h"
#include "archive/beacon_appender.h"
#include "archive/reception_blocks.h"

namespace qelta::archive {

class BeaconKeys;

// Looks up, adds and records one file's receptions inside an open
// transaction, counting them into report.
class ReceptionWriter {
 public:
  ReceptionWriter(Database& db, BeaconKeys& keys, std::int64_t logId, AddReport& report);

  void Add(const Reception& reception);
  // Before the commit: everything held is written.
  void Finish();

 private:
  // Receptions are taken a few at a time: each one's key slot is fetched
  // from memory while the ones before it are looked up.
  static constexpr std::size_t Ahead = 16;
  struct Waiting {
    std::array<std::uint8_t, TelemetrySize> telemetry{};
    std::uint64_t key = 0;
    double satTime = 0;
    std::uint64_t position = 0;
    std::optional<std::int64_t> receivedMs;
  };

  void LookUpNext();
  // The id of the beacon with these bytes, 0 when there is none.
  std::int64_t Find(std::span<const std::uint8_t> telemetry, std::uint64_t key);

  std::int64_t m_logId;
  AddReport& m_report;
  BeaconKeys& m_keys;
  std::vector<std::int64_t> m_candidates;
  BeaconAppender m_beacons;
  ReceptionAppender m_receptions;
  std::array<Waiting, Ahead> m_ring;
  std::size_t m_next = 0, m_waiting = 0;
};

}  // namespace qelta::archive
