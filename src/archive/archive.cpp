#include "archive/archive.h"

#include <algorithm>
#include <cmath>

#include "archive/archive_file.h"
#include "archive/beacon_keys.h"
#include "archive/beacon_blocks.h"
#include "archive/log_read_ahead.h"
#include "archive/log_rows.h"
#include "archive/reception_blocks.h"
#include "archive/reception_writer.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

void ReadStats(Database& db, ArchiveStats& stats) {
  stats.beacons = LastBeaconId(db);
  const ReceptionTotals receptions = CountReceptions(db);
  stats.receptions = receptions.count;
  stats.firstReceivedMs = receptions.firstMs;
  stats.lastReceivedMs = receptions.lastMs;
  stats.logs = db.QueryInt("SELECT count(*) FROM logs");
  // Satellite times only: the telemetry stays on its pages.
  Statement satTimes = db.Prepare("SELECT sat_time FROM beacon_blocks");
  while (satTimes.Step()) {
    const BeaconColumns columns{0, satTimes.Blob(0).size() / 8, {}, {}, satTimes.Blob(0), {}};
    for (std::size_t i = 0; i < columns.count; ++i) {
      const double t = columns.SatTime(i);
      if (std::isnan(t)) continue;
      stats.firstSatTime = std::min(stats.firstSatTime.value_or(t), t);
      stats.lastSatTime = std::max(stats.lastSatTime.value_or(t), t);
    }
  }
}

}  // namespace

Archive::Archive(const std::string& path, ArchiveAccess access)
    : m_path(path), m_db(OpenArchiveFile(path, access)), m_keys(std::make_unique<BeaconKeys>()), m_access(access) {}
Archive::~Archive() = default;
Archive::Archive(Archive&&) noexcept = default;

AddReport Archive::AddFile(const SourceFile& file, const std::function<void(const ReceptionSink&)>& fill) {
  RequireWriting();
  AddReport report;
  WriteTransaction transaction(m_db);
  if (FindLogRow(m_db, file).first != 0) {
    report.alreadyArchived = true;
    return report;
  }
  const std::int64_t logId = InsertLogRow(m_db, file);
  try {
    WriteReceptions(logId, report, fill);
    transaction.Commit();
  } catch (...) {
    m_keys->Invalidate();  // it may hold beacons the rollback took back
    throw;
  }
  return report;
}

void Archive::WriteReceptions(std::int64_t logId, AddReport& report,
                              const std::function<void(const ReceptionSink&)>& fill) {
  m_keys->Refresh(m_db);
  ReceptionWriter writer(m_db, *m_keys, logId, report);
  fill([&writer](const Reception& reception) { writer.Add(reception); });
  writer.Finish();
}

void Archive::RequireWriting() const {
  if (m_access != ArchiveAccess::ReadWrite) throw QeltaError("'" + m_path + "': opened for reading only");
}

AddReport Archive::AddLog(const std::string& logPath, LoadReport* load) {
  const SourceFile file = DescribeFile(logPath, SourceKind::KissLog);
  LogReadAhead reading(logPath);  // meanwhile the archive makes ready
  return AddFile(file, [&](const ReceptionSink& sink) {
    const LoadReport report = reading.Drain(sink);
    if (load) *load = report;
  });
}

AddReport Archive::AddToGrowingLog(GrowingLog& log, const SourceFile& nowAsItIs,
                                   const std::function<void(const ReceptionSink&)>& fill) {
  RequireWriting();
  AddReport report;
  GrowingLog next = log;  // taken on only once the batch is committed
  WriteTransaction transaction(m_db);
  try {
    next.Place(m_db, nowAsItIs);
    WriteReceptions(next.m_logId, report, [&](const ReceptionSink& sink) {
      fill([&](const Reception& reception) {
        if (next.Takes(reception.position)) {
          sink(reception);
        } else {
          ++report.beacons;
          ++report.known;
        }
      });
    });
    next.Describe(m_db, nowAsItIs);  // may merge the pass into another row of the same file
    transaction.Commit();
  } catch (...) {
    m_keys->Invalidate();
    throw;
  }
  log = next;
  return report;
}

void Archive::ForEachBeacon(const std::function<void(const ArchivedBeacon&)>& visit) {
  ReadBeaconColumns(m_db, [&](const BeaconColumns& block) {
    for (std::size_t i = 0; i < block.count; ++i) {
      const std::int64_t ms = block.ReceivedMs(i);
      visit(ArchivedBeacon{block.first + static_cast<std::int64_t>(i), block.Telemetry(i), block.SatTime(i),
                           ms == NoTime ? std::nullopt : std::optional(ms), block.LogId(i)});
    }
  });
}

void Archive::ForEachReception(const std::function<void(const ArchivedReception&)>& visit) {
  qelta::archive::ForEachReception(m_db, visit);
}

std::vector<std::string> Archive::LogPaths() {
  std::vector<std::string> paths(1);
  Statement read = m_db.Prepare("SELECT id, path FROM logs ORDER BY id");
  // One log a pass, a few passes a day: 2^24 logs (16.7 million) are
  // thousands of years of passes. An id beyond that (or below 1) is a
  // damaged file's, left out rather than made room for.
  constexpr std::int64_t MostLogs = std::int64_t{1} << 24;
  while (read.Step()) {
    if (read.Int(0) < 1 || read.Int(0) > MostLogs) continue;
    const auto id = static_cast<std::size_t>(read.Int(0));
    if (paths.size() <= id) paths.resize(id + 1);
    paths[id] = read.Text(1);
  }
  return paths;
}

void Archive::InOneSnapshot(const std::function<void()>& read) {
  m_db.Execute("BEGIN");
  try {
    read();
  } catch (...) {
    m_db.Execute("COMMIT");
    throw;
  }
  m_db.Execute("COMMIT");
}

ArchiveStats Archive::Stats() {
  ArchiveStats stats;
  InOneSnapshot([&] { ReadStats(m_db, stats); });  // one snapshot for all the numbers
  return stats;
}

}  // namespace qelta::archive
