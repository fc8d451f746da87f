// The archive's reads for exports and listings: by reception time, cut to
// a span of it, and the files with what each brought. Today's storage keeps
// beacons and receptions in archive order, so these gather and sort.

#include <algorithm>
#include <array>

#include "archive/archive.h"
#include "archive/reception_blocks.h"
#include "ingest/beacon_check.h"

namespace qelta::archive {
namespace {

// Orders by time, those of unknown time last; stable, so archive order
// stays among equal times.
template <typename Row>
void SortByTime(std::vector<Row>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (!a.receivedMs || !b.receivedMs) return a.receivedMs.has_value() && !b.receivedMs.has_value();
    return *a.receivedMs < *b.receivedMs;
  });
}

// A beacon held past its block's life.
struct HeldBeacon {
  std::int64_t id = 0, logId = 0;
  std::optional<std::int64_t> receivedMs;
  double satTime = 0;
  std::array<std::uint8_t, TelemetrySize> telemetry{};
};

void AddToLog(ArchivedLog& log, const std::optional<std::int64_t>& ms) {
  ++log.beacons;
  if (!ms) return;
  log.firstReceivedMs = std::min(log.firstReceivedMs.value_or(*ms), *ms);
  log.lastReceivedMs = std::max(log.lastReceivedMs.value_or(*ms), *ms);
}

// The log with the id, or nothing for an id no row has (a damaged file's).
ArchivedLog* LogById(std::vector<ArchivedLog>& logs, std::int64_t id) {
  const auto found = std::lower_bound(logs.begin(), logs.end(), id,
                                      [](const ArchivedLog& log, std::int64_t wanted) { return log.id < wanted; });
  return found != logs.end() && found->id == id ? &*found : nullptr;
}

}  // namespace

void Archive::ForEachBeaconByTime(const TimeCut& cut, const std::function<void(const ArchivedBeacon&)>& visit) {
  std::vector<HeldBeacon> held;
  ForEachBeacon([&](const ArchivedBeacon& beacon) {
    if (!cut.Takes(beacon.receivedMs)) return;
    HeldBeacon& h = held.emplace_back(HeldBeacon{beacon.id, beacon.logId, beacon.receivedMs, beacon.satTime, {}});
    std::copy_n(beacon.telemetry.begin(), std::min(beacon.telemetry.size(), h.telemetry.size()), h.telemetry.begin());
  });
  SortByTime(held);
  for (const HeldBeacon& h : held) visit(ArchivedBeacon{h.id, h.telemetry, h.satTime, h.receivedMs, h.logId});
}

void Archive::ForEachReceptionByTime(const TimeCut& cut, const std::function<void(const SourcedReception&)>& visit) {
  std::vector<ArchivedReception> receptions;
  std::vector<std::string> paths;
  InOneSnapshot([&] {
    paths = LogPaths();
    ForEachReception([&](const ArchivedReception& r) {
      if (cut.Takes(r.receivedMs)) receptions.push_back(r);
    });
  });
  SortByTime(receptions);
  // No station is archived yet: the file names the source.
  static const std::string Unknown;
  for (const ArchivedReception& r : receptions) {
    const auto logId = static_cast<std::size_t>(r.logId);
    const std::string& source = r.logId > 0 && logId < paths.size() ? paths[logId] : Unknown;
    visit(SourcedReception{r.beaconId, r.receivedMs, source, r.position});
  }
}

std::vector<ArchivedLog> Archive::Logs() {
  std::vector<ArchivedLog> logs;
  InOneSnapshot([&] {
    Statement read = m_db.Prepare("SELECT id, path, kind, added_ms FROM logs ORDER BY id");
    while (read.Step()) {
      const auto kind = read.Int(2) == 1 ? SourceKind::NetworkExport : SourceKind::KissLog;
      logs.push_back(ArchivedLog{read.Int(0), read.Text(1), kind, read.Int(3), 0, 0, {}, {}});
    }
    ForEachReception([&](const ArchivedReception& r) {
      if (ArchivedLog* log = LogById(logs, r.logId)) AddToLog(*log, r.receivedMs);
    });
    ForEachBeacon([&](const ArchivedBeacon& beacon) {
      if (ArchivedLog* log = LogById(logs, beacon.logId)) ++log->newBeacons;
    });
  });
  return logs;
}

}  // namespace qelta::archive
