// The archive's reads: in archive order, by reception time (cut to a span
// of it), the totals, and the files with what each brought.

#include <algorithm>
#include <limits>
#include <map>

#include "archive/archive.h"

namespace qelta::archive {
namespace {

// Turns the rows of the archive's SELECTs into structs, handed one at a time to a visitor or
// gathered into a result. Each read but LogPaths does its work inside InOneSnapshot, so reads made
// of several statements see one state throughout. The by-time reads run a bounded query first and,
// only without a cut, a second one for the rows of unknown time. VisitBeacons takes these columns
// by index, so their order and its reads change together.
constexpr const char* BeaconColumns = "SELECT id, telemetry, sat_time, received_ms, log_id FROM beacons";

// The telemetry handed over is a span and owns no bytes: a visitor that wants them after its call
// returns must copy them.
void VisitBeacons(SqlStatement& read, const std::function<void(const ArchivedBeacon&)>& visit) {
  while (read.Step()) visit(ArchivedBeacon{read.Int(0), read.Bytes(1), read.Real(2), read.OptionalInt(3), read.Int(4)});
  read.Reset();
}

// A cut's ends as bounds for "received_ms >= ?1 AND received_ms <= ?2":
// the first and the last millisecond it takes. The last bound is inclusive
// so that an open end takes every time on its side, the largest one a
// count of milliseconds holds too.
void BindCut(SqlStatement& read, const TimeCut& cut) {
  constexpr std::int64_t Earliest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t Latest = std::numeric_limits<std::int64_t>::max();
  if (cut.toMs && *cut.toMs == Earliest) {  // ends before any time: a range that takes none
    read.Bind(1, Latest);
    read.Bind(2, Earliest);
    return;
  }
  read.Bind(1, cut.fromMs.value_or(Earliest));
  read.Bind(2, cut.toMs ? *cut.toMs - 1 : Latest);
}

}  // namespace

void Archive::ForEachBeacon(const std::function<void(const ArchivedBeacon&)>& visit) {
  InOneSnapshot([&] { VisitBeacons(*m_sql->Prepare(std::string(BeaconColumns) + " ORDER BY id"), visit); });
}

void Archive::ForEachReception(const std::function<void(const ArchivedReception&)>& visit) {
  InOneSnapshot([&] {
    auto read = m_sql->Prepare("SELECT beacon_id, log_id, position, received_ms FROM receptions ORDER BY id");
    while (read->Step()) {
      visit(ArchivedReception{read->Int(0), read->Int(1), static_cast<std::uint64_t>(read->Int(2)),
                              read->OptionalInt(3)});
    }
  });
}

// The result is indexed by log id, not packed: ids 1 and 3 give four entries, with 0 and 2 left
// empty. An empty entry therefore means that no usable row has that id.
std::vector<std::string> Archive::LogPaths() {
  std::vector<std::string> paths(1);
  auto read = m_sql->Prepare("SELECT id, path FROM logs ORDER BY id");
  // One log a pass, a few passes a day: 2^24 logs (16.7 million) are
  // thousands of years of passes. An id beyond that (or below 1) is a
  // damaged file's, left out rather than made room for.
  constexpr std::int64_t MostLogs = std::int64_t{1} << 24;
  while (read->Step()) {
    // Tested while the id is still signed: a negative one cast to size_t would become a huge index
    // for the resize below.
    if (read->Int(0) < 1 || read->Int(0) > MostLogs) continue;
    const auto id = static_cast<std::size_t>(read->Int(0));
    if (paths.size() <= id) paths.resize(id + 1);
    paths[id] = read->Text(1);
  }
  return paths;
}

ArchiveStats Archive::Stats() {
  ArchiveStats stats;
  InOneSnapshot([&] {  // one snapshot for all the numbers
    // On an empty table count(*) gives 0 while min and max give NULL, so the first and last times
    // stay unset rather than reading as 0.
    auto beacons = m_sql->Prepare("SELECT count(*), min(sat_time), max(sat_time) FROM beacons");
    if (beacons->Step()) {
      stats.beacons = beacons->Int(0);
      stats.firstSatTime = beacons->OptionalReal(1);
      stats.lastSatTime = beacons->OptionalReal(2);
    }
    beacons->Reset();
    // min and max skip NULL times but count(*) does not, so receptions of unknown time are in the
    // total without affecting the two ends.
    auto receptions = m_sql->Prepare("SELECT count(*), min(received_ms), max(received_ms) FROM receptions");
    if (receptions->Step()) {
      stats.receptions = receptions->Int(0);
      stats.firstReceivedMs = receptions->OptionalInt(1);
      stats.lastReceivedMs = receptions->OptionalInt(2);
    }
    receptions->Reset();
    stats.logs = m_sql->QueryInt("SELECT count(*) FROM logs");
  });
  return stats;
}

void Archive::ForEachBeaconByTime(const TimeCut& cut, const std::function<void(const ArchivedBeacon&)>& visit) {
  InOneSnapshot([&] {
    auto timed = m_sql->Prepare(std::string(BeaconColumns) +
                                " WHERE received_ms >= ?1 AND received_ms <= ?2 ORDER BY received_ms, id");
    BindCut(*timed, cut);
    VisitBeacons(*timed, visit);
    if (cut.Cuts()) return;
    VisitBeacons(*m_sql->Prepare(std::string(BeaconColumns) + " WHERE received_ms IS NULL ORDER BY id"), visit);
  });
}

// The station when the reception or its file names one, else the file.
void Archive::ForEachReceptionByTime(const TimeCut& cut, const std::function<void(const SourcedReception&)>& visit) {
  constexpr const char* Columns =
      "SELECT r.beacon_id, r.received_ms, coalesce(r.station, l.station, l.path), r.position"
      " FROM receptions r JOIN logs l ON l.id = r.log_id";
  const auto visitAll = [&](SqlStatement& read) {
    while (read.Step()) {
      visit(SourcedReception{read.Int(0), read.OptionalInt(1), read.Text(2), static_cast<std::uint64_t>(read.Int(3))});
    }
    read.Reset();
  };
  InOneSnapshot([&] {
    auto timed = m_sql->Prepare(std::string(Columns) +
                                " WHERE r.received_ms >= ?1 AND r.received_ms <= ?2 ORDER BY r.received_ms, r.id");
    BindCut(*timed, cut);
    visitAll(*timed);
    if (cut.Cuts()) return;
    visitAll(*m_sql->Prepare(std::string(Columns) + " WHERE r.received_ms IS NULL ORDER BY r.id"));
  });
}

// Two queries merged by log id: the first gives each file with its receptions, the second counts
// the beacons whose log_id names it. A file with 10 receptions that was first for 4 beacons gets
// beacons 10 and newBeacons 4.
std::vector<ArchivedLog> Archive::Logs() {
  std::vector<ArchivedLog> logs;
  InOneSnapshot([&] {
    // Receptions are grouped before the join, so each file gives one row. The LEFT JOIN keeps a
    // file without receptions: its count is NULL, read as 0 below, and its times stay unset.
    auto read = m_sql->Prepare(
        "SELECT l.id, l.path, l.kind, l.added_ms, coalesce(l.station, ''), r.count, r.first_ms, r.last_ms"
        " FROM logs l LEFT JOIN (SELECT log_id, count(*) AS count, min(received_ms) AS first_ms,"
        " max(received_ms) AS last_ms FROM receptions GROUP BY log_id) r ON r.log_id = l.id ORDER BY l.id");
    while (read->Step()) {
      // Only 1 means a network export; any other stored value is shown as a KISS log.
      const auto kind = read->Int(2) == 1 ? SourceKind::NetworkExport : SourceKind::KissLog;
      logs.push_back(ArchivedLog{read->Int(0), read->Text(1), kind, read->Int(3),
                                 static_cast<std::uint64_t>(read->OptionalInt(5).value_or(0)), 0, read->OptionalInt(6),
                                 read->OptionalInt(7), read->Text(4)});
    }
    read->Reset();
    std::map<std::int64_t, std::uint64_t> firsts;
    auto brought = m_sql->Prepare("SELECT log_id, count(*) FROM beacons GROUP BY log_id");
    while (brought->Step()) firsts[brought->Int(0)] = static_cast<std::uint64_t>(brought->Int(1));
    // A file that was first for no beacon has no group in the second query, hence the 0.
    for (ArchivedLog& log : logs) log.newBeacons = firsts.count(log.id) ? firsts[log.id] : 0;
  });
  return logs;
}

}  // namespace qelta::archive
