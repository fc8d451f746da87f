#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_types.h"
#include "archive/beacon_values.h"
#include "archive/telemetry_index.h"
#include "ingest/beacon_check.h"

namespace qelta::archive {

class SqlConnection;

// One file's receptions (or a growing log's next batch) on their way into
// the archive, held from the reading until written, so that an add the
// engine asks to run again is written again without reading again.
class ReceptionBatch {
 public:
  // Throws QeltaError for a frame too short to hold the telemetry.
  void Add(const Reception& reception);
  std::size_t Size() const { return m_held.size(); }

  // Inside the caller's write transaction, as the receptions of log logId:
  // beacons new to the archive are added (with their values) in the order
  // first received, the others take an earlier reception time where this
  // batch has one, and every reception gets its row. Set-based, so that
  // the engine does the looking up: the beacons are staged in a temporary
  // table and moved from there by a few statements.
  void Write(SqlConnection& sql, std::int64_t logId, AddReport& report) const;

 private:
  struct Held {
    std::array<std::uint8_t, TelemetrySize> telemetry{};
    double satTime = 0;
    std::uint64_t position = 0;
    std::optional<std::int64_t> receivedMs;
    std::string station;
  };
  struct Distinct {
    TelemetryIndex firstOf;                             // by the bytes
    std::vector<std::size_t> first;                     // by reception
    std::vector<std::size_t> firsts;                    // in order
    std::vector<std::optional<std::int64_t>> earliest;  // by first reception
  };
  Distinct FindDistinct() const;
  std::span<const std::uint8_t> TelemetryOf(std::size_t i) const { return m_held[i].telemetry; }
  void StageBeacons(SqlConnection& sql, const Distinct& distinct, std::span<const std::size_t> which) const;
  bool MostlyKnown(SqlConnection& sql, const Distinct& distinct) const;
  std::vector<NewBeacon> InsertNew(SqlConnection& sql, std::int64_t logId, const Distinct& distinct,
                                   std::vector<std::int64_t>& beaconIds) const;
  static void DropHeardAgain(SqlConnection& sql, std::int64_t logId);
  std::size_t MatchKnown(SqlConnection& sql, std::vector<std::int64_t>& beaconIds) const;

  std::vector<Held> m_held;
};

}  // namespace qelta::archive
