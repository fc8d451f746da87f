#include "archive/archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/archive_file.h"
#include "archive/beacon_keys.h"
#include "archive/log_rows.h"
#include "archive/archive_schema.h"
#include "archive/trend_blocks.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

// Looks up, adds and records receptions inside an open transaction.
class ReceptionWriter {
 public:
  ReceptionWriter(Database& db, BeaconKeys& keys, std::int64_t logId, AddReport& report)
      : m_logId(logId),
        m_report(report),
        m_keys(keys),
        m_scan(db.Prepare("SELECT id, telemetry FROM beacons WHERE id >= ?1")),
        m_addBeacon(db.Prepare("INSERT INTO beacons (telemetry, sat_time, log_id, received_ms)"
                               " VALUES (?1, ?2, ?3, ?4)")),
        m_addReception(db.Prepare("INSERT INTO receptions (beacon_id, log_id, position, received_ms)"
                                  " VALUES (?1, ?2, ?3, ?4)")),
        m_earlier(db.Prepare("UPDATE beacons SET received_ms = ?2"
                             " WHERE id = ?1 AND (received_ms IS NULL OR received_ms > ?2)")),
        m_dropBlock(db.Prepare("DELETE FROM trend_blocks WHERE first_id = ?1")),
        m_db(db) {}

  void Add(const Reception& reception) {
    if (reception.frame.size() < TelemetryOffset + TelemetrySize) {
      throw QeltaError("a beacon's frame is shorter than its telemetry");
    }
    const auto telemetry = reception.frame.subspan(TelemetryOffset, TelemetrySize);
    const std::uint64_t key = TelemetryKey(telemetry);
    ++m_report.beacons;
    std::int64_t id = Find(telemetry, key);
    if (id == 0) {
      m_addBeacon.Bind(1, telemetry).Bind(2, reception.satTime).Bind(3, m_logId).Bind(4, reception.receivedMs).Run();
      id = m_db.LastInsertId();
      m_keys.Add(key, id);
      ++m_report.added;
    } else {
      if (reception.receivedMs) NoteEarlier(id, *reception.receivedMs);
      ++m_report.known;
    }
    m_addReception.Bind(1, id).Bind(2, m_logId).Bind(3, static_cast<std::int64_t>(reception.position));
    m_addReception.Bind(4, reception.receivedMs).Run();
  }

 private:
  // The id of the beacon with these bytes, 0 when there is none.
  std::int64_t Find(std::span<const std::uint8_t> telemetry, std::uint64_t key) {
    m_candidates.clear();
    m_keys.Candidates(key, m_candidates);
    for (const std::int64_t candidate : m_candidates) {
      if (HasBytes(candidate, telemetry)) return candidate;
    }
    return 0;
  }

  // An earlier reception time changes the beacon's row, so its block is
  // made again from the rows.
  void NoteEarlier(std::int64_t id, std::int64_t receivedMs) {
    m_earlier.Bind(1, id).Bind(2, receivedMs).Run();
    if (m_db.Changes() > 0) m_dropBlock.Bind(1, TrendBlockStart(id)).Run();
  }

  // Whether beacon id holds these bytes. A log archived before, or a copy
  // of one, repeats beacons in archive order: the reading goes on from the
  // last beacon read rather than seeking each one afresh.
  bool HasBytes(std::int64_t id, std::span<const std::uint8_t> telemetry) {
    if (id != m_scanNext || !m_scan.Step() || m_scan.Int(0) != id) {
      m_scan.Reset();
      m_scan.Bind(1, id);
      if (!m_scan.Step() || m_scan.Int(0) != id) {
        m_scanNext = 0;
        return false;
      }
    }
    m_scanNext = id + 1;
    return std::ranges::equal(m_scan.Blob(1), telemetry);
  }

 public:
  // Before the commit: no statement left reading.
  void Finish() {
    m_scan.Reset();
    m_scanNext = 0;
  }

 private:

  std::int64_t m_logId;
  AddReport& m_report;
  BeaconKeys& m_keys;
  std::vector<std::int64_t> m_candidates;
  Statement m_scan, m_addBeacon, m_addReception, m_earlier, m_dropBlock;
  std::int64_t m_scanNext = 0;  // the beacon m_scan reads next, 0: none
  Database& m_db;
};

void ReadStats(Database& db, ArchiveStats& stats) {
  stats.beacons = db.QueryInt("SELECT count(*) FROM beacons");
  stats.receptions = db.QueryInt("SELECT count(*) FROM receptions");
  stats.logs = db.QueryInt("SELECT count(*) FROM logs");
  Statement times = db.Prepare("SELECT min(received_ms), max(received_ms) FROM receptions");
  if (times.Step()) {
    stats.firstReceivedMs = times.OptionalInt(0);
    stats.lastReceivedMs = times.OptionalInt(1);
  }
  Statement satTimes = db.Prepare("SELECT min(sat_time), max(sat_time) FROM beacons");
  if (satTimes.Step() && !satTimes.IsNull(0)) {
    stats.firstSatTime = satTimes.Real(0);
    stats.lastSatTime = satTimes.Real(1);
  }
}

}  // namespace

SourceFile DescribeFile(const std::string& path, SourceKind kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw QeltaError("'" + path + "': cannot open (" + std::strerror(errno) + ")");
  }
  if (S_ISDIR(info.st_mode)) throw QeltaError("'" + path + "': is a folder, not a file");
  std::error_code error;
  auto absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
  if (error) absolute = std::filesystem::absolute(path);
  return {absolute.string(), static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, kind};
}

std::array<std::uint8_t, 93> TelemetryFrame(std::span<const std::uint8_t> telemetry) {
  std::array<std::uint8_t, 93> frame{};
  std::copy_n(telemetry.begin(), std::min(telemetry.size(), TelemetrySize), frame.begin() + TelemetryOffset);
  return frame;
}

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
    CommitWithBlocks(transaction);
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

// The blocks are made once per transaction, after every change to the rows.
void Archive::CommitWithBlocks(WriteTransaction& transaction) {
  CompleteTrendBlocks(m_db);
  transaction.Commit();
}

void Archive::RequireWriting() const {
  if (m_access != ArchiveAccess::ReadWrite) throw QeltaError("'" + m_path + "': opened for reading only");
}

AddReport Archive::AddLog(const std::string& logPath, LoadReport* load) {
  const SourceFile file = DescribeFile(logPath, SourceKind::KissLog);
  return AddFile(file, [&](const ReceptionSink& sink) {
    LoadHooks hooks;
    hooks.onBeaconFrame = [&sink](const BeaconFrame& frame, const TelemetryRecord& record) {
      sink(Reception{frame.bytes, record.Value[3], frame.offset, frame.receivedMs});
    };
    const LoadReport report = LoadLog(logPath, hooks);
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
    next.Describe(m_db, nowAsItIs);  // a merge of rows drops blocks
    CommitWithBlocks(transaction);
  } catch (...) {
    m_keys->Invalidate();
    throw;
  }
  log = next;
  return report;
}

void Archive::ForEachBeacon(const std::function<void(const ArchivedBeacon&)>& visit) {
  Statement read = m_db.Prepare("SELECT id, telemetry, sat_time, received_ms, log_id FROM beacons ORDER BY id");
  while (read.Step()) {
    visit(ArchivedBeacon{read.Int(0), read.Blob(1), read.Real(2), read.OptionalInt(3), read.Int(4)});
  }
}

std::vector<std::string> Archive::LogPaths() {
  std::vector<std::string> paths(1);
  Statement read = m_db.Prepare("SELECT id, path FROM logs ORDER BY id");
  while (read.Step()) {
    const auto id = static_cast<std::size_t>(read.Int(0));
    if (paths.size() <= id) paths.resize(id + 1);
    paths[id] = read.Text(1);
  }
  return paths;
}

ArchiveStats Archive::Stats() {
  ArchiveStats stats;
  m_db.Execute("BEGIN");  // one snapshot for all the numbers
  try {
    ReadStats(m_db, stats);
  } catch (...) {
    m_db.Execute("COMMIT");
    throw;
  }
  m_db.Execute("COMMIT");
  return stats;
}

}  // namespace qelta::archive
