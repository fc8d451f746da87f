#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/archive_types.h"
#include "archive/growing_log.h"
#include "archive/sql/sql_connection.h"
#include "archive/sqlite_db.h"
#include "ingest/log_loader.h"

namespace qelta::archive {

// A beacon as archived, in archive order.
struct ArchivedBeacon {
  std::int64_t id = 0;  // archive order, from 1
  std::span<const std::uint8_t> telemetry;
  double satTime = 0;
  std::optional<std::int64_t> receivedMs;  // the earliest known reception time
  std::int64_t logId = 0;                  // the file of its first reception
};

struct ArchiveStats {
  std::int64_t beacons = 0, receptions = 0, logs = 0;
  std::optional<std::int64_t> firstReceivedMs, lastReceivedMs;
  std::optional<double> firstSatTime, lastSatTime;
};

// One reception as the exports show it: where it came from by name.
struct SourcedReception {
  std::int64_t beaconId = 0;
  std::optional<std::int64_t> receivedMs;
  std::string source;          // the station when known, else the file's path
  std::uint64_t position = 0;  // byte offset of the frame's FEND in a log, line from 1 in an export
};

// An archived file (a KISS log or a network export) and what it brought.
struct ArchivedLog {
  std::int64_t id = 0;
  std::string path;
  SourceKind kind = SourceKind::KissLog;
  std::int64_t addedMs = 0;
  std::uint64_t beacons = 0;                                    // its receptions
  std::uint64_t newBeacons = 0;                                 // beacons it was the first to bring
  std::optional<std::int64_t> firstReceivedMs, lastReceivedMs;  // its known reception times
  std::string station;                                          // who received it; empty: not known
};

// The mission archive: every beacon ever added, once, with every reception,
// in an SQLite file or on a PostgreSQL server (see archive_schema.h).
// Opening and each add throw QeltaError with a message for the user. One
// thread at a time per Archive; other programs (or other Archive objects on
// the same archive) may write at the same time: each add is whole or not
// at all, and a beacon two of them bring is archived once.
class Archive {
 public:
  // Opens (or creates) the archive file at path; see OpenArchiveFile. An
  // archive opened for reading refuses to add.
  explicit Archive(const std::string& path, ArchiveAccess access = ArchiveAccess::ReadWrite);
  // The archive on a connection: its tables made when there are none and
  // access is for writing, else refused as "no archive".
  explicit Archive(std::unique_ptr<SqlConnection> sql, ArchiveAccess access = ArchiveAccess::ReadWrite);
  ~Archive();
  Archive(Archive&&) noexcept;

  // The file's path, or the server named without its password.
  const std::string& Path() const { return m_path; }

  // Adds the KISS log's beacons in one transaction; nothing when the same
  // log was archived before. load, if given, receives the loader's report.
  // station, when not empty, names who received the log.
  AddReport AddLog(const std::string& logPath, LoadReport* load = nullptr, const std::string& station = {});

  // Adds the receptions fill hands over, as the file's, in one
  // transaction; nothing (fill is not called) when the same file was
  // archived before. An exception from fill leaves the archive as it was.
  // station, when not empty, names who received the file.
  using ReceptionSink = archive::ReceptionSink;
  AddReport AddFile(const SourceFile& file, const std::function<void(const ReceptionSink&)>& fill,
                    const std::string& station = {});

  // Adds the next batch of a log still being written (see GrowingLog), in
  // one transaction: the receptions fill hands over, then the file as it
  // is now (described after the batch's bytes were read) as the log's size
  // and modification time. The last batch, empty or not, describes the
  // finished file. An exception leaves the archive and log as they were.
  // fill is called again should the engine ask for the batch once more.
  AddReport AddToGrowingLog(GrowingLog& log, const SourceFile& nowAsItIs,
                            const std::function<void(const ReceptionSink&)>& fill);

  // Removes an archived file by its id, or every row of the file at a path
  // (as archived: absolute, links resolved), in one transaction: its
  // receptions go, and every beacon no other file received; the others'
  // first file and earliest time follow what remains. Throws QeltaError
  // when no file is archived by that id or path.
  RemoveReport Remove(std::int64_t logId);
  RemoveReport Remove(const std::string& path);

  // Every beacon in archive order.
  void ForEachBeacon(const std::function<void(const ArchivedBeacon&)>& visit);
  // Every reception in the order archived.
  void ForEachReception(const std::function<void(const ArchivedReception&)>& visit);
  // The path of each archived file by its id (index 0 unused).
  std::vector<std::string> LogPaths();
  ArchiveStats Stats();

  // The reads below see the archive as it was when they began, whatever
  // is added meanwhile. "By time": ascending, equal times in archive
  // order, those of unknown time (only without a cut) last.

  // The beacons whose earliest reception lies in cut, by that time.
  void ForEachBeaconByTime(const TimeCut& cut, const std::function<void(const ArchivedBeacon&)>& visit);
  // The receptions in cut, by time, each with its source.
  void ForEachReceptionByTime(const TimeCut& cut, const std::function<void(const SourcedReception&)>& visit);
  // Every archived file in the order added.
  std::vector<ArchivedLog> Logs();

  SqlConnection& Db() { return *m_sql; }

 private:
  void Prepare();
  void RequireWriting() const;
  // Runs read inside one read transaction: one snapshot of the archive.
  void InOneSnapshot(const std::function<void()>& read);
  // Runs change in one write transaction, again from the start should the
  // engine ask (a lost race with another writer), a few times at most.
  void InOneChange(const std::function<void()>& change);
  RemoveReport RemoveLogs(const std::function<std::vector<std::int64_t>()>& find, const std::string& what);

  std::unique_ptr<SqlConnection> m_sql;
  std::string m_path;
  ArchiveAccess m_access;
  bool m_inSnapshot = false;  // a read's visitor reads again: the same snapshot
};

}  // namespace qelta::archive
