/*
 * Opens an archive, makes or refreshes its tables when allowed to write, and adds the receptions
 * of whole or growing logs. Writes go through InOneChange, which repeats a change that lost to
 * another writer, so the work passed to it must give the same result when run again. Reads that
 * must agree with each other share one snapshot through InOneSnapshot.
 */
#include "archive/archive.h"

#include "archive/archive_schema.h"
#include "archive/beacon_values.h"
#include "archive/log_read_ahead.h"
#include "archive/log_rows.h"
#include "archive/reception_batch.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

// A writer that lost a race runs its add again; more losses in a row than
// this mean something else is wrong.
constexpr int MostTries = 5;

}  // namespace

Archive::Archive(const std::string& path, ArchiveAccess access)
    : m_sql(OpenArchiveFile(path, access)), m_path(path), m_access(access) {
  Prepare();
}

// The name comes from m_sql, as sql is empty after the move.
Archive::Archive(std::unique_ptr<SqlConnection> sql, ArchiveAccess access)
    : m_sql(std::move(sql)), m_path(m_sql->What()), m_access(access) {
  Prepare();
}

Archive::~Archive() = default;
Archive::Archive(Archive&&) noexcept = default;

// The tables made on a first add, and values made again from the bytes
// when they come from another decoding. Only writing changes anything.
void Archive::Prepare() {
  const bool writing = m_access == ArchiveAccess::ReadWrite;
  if (!HasTable(*m_sql, "logs")) {
    if (!writing) throw QeltaError("no archive at '" + m_path + "'");
    InOneChange([&] {
      LockSchemaChanges(*m_sql);
      // Looked up again under the lock, since another writer may have made the tables since the
      // first look.
      if (!HasTable(*m_sql, "logs")) CreateSchema(*m_sql);
    });
  }
  const std::int64_t version = SchemaVersion(*m_sql);
  if (version > CurrentSchemaVersion) {
    throw QeltaError("'" + m_path + "': archive made by a newer QELTA (schema " + std::to_string(version) +
                     ", this one reads up to " + std::to_string(CurrentSchemaVersion) + "); left unchanged");
  }
  if (version < CurrentSchemaVersion)
    throw QeltaError("'" + m_path + "': damaged archive (tables missing); left unchanged");
  if (writing && !ValuesAreCurrent(*m_sql)) {
    InOneChange([&] {
      LockSchemaChanges(*m_sql);
      // The same second look: the rebuild is skipped if another writer has finished it meanwhile.
      if (!ValuesAreCurrent(*m_sql)) RebuildValues(*m_sql);
    });
  }
}

void Archive::RequireWriting() const {
  if (m_access != ArchiveAccess::ReadWrite) throw QeltaError("'" + m_path + "': opened for reading only");
}

// A conflict leaves the scope without a commit and the change runs afresh, five times at most; the
// fifth conflict goes to the caller. Other exceptions pass through at once.
void Archive::InOneChange(const std::function<void()>& change) {
  for (int tries = 1;; ++tries) {
    try {
      SqlTransactionScope transaction(*m_sql, SqlTransaction::Write);
      change();
      transaction.Commit();
      return;
    } catch (const SqlConflict&) {
      if (tries == MostTries) throw;
    }
  }
}

void Archive::InOneSnapshot(const std::function<void()>& read) {
  // A nested call joins the snapshot already open, so its reads see the same state and no second
  // transaction is started.
  if (m_inSnapshot) return read();
  SqlTransactionScope transaction(*m_sql, SqlTransaction::Snapshot);
  m_inSnapshot = true;
  try {
    read();
  } catch (...) {
    m_inSnapshot = false;
    throw;
  }
  m_inSnapshot = false;
  transaction.Commit();
}

AddReport Archive::AddFile(const SourceFile& file, const std::function<void(const ReceptionSink&)>& fill,
                           const std::string& station) {
  RequireWriting();
  AddReport report;
  // A first look that spares reading a file already archived; fill is then never called.
  if (FindLogRow(*m_sql, file).first != 0) {
    report.alreadyArchived = true;
    return report;
  }
  ReceptionBatch batch;
  // Filled outside the transaction, so a repeated change writes the same batch without reading the
  // log again.
  fill([&batch](const Reception& reception) { batch.Add(reception); });
  InOneChange([&] {
    // Starts from zero on each try, or the counts of a lost try would be added in.
    report = AddReport();
    const std::int64_t logId = FindLogRow(*m_sql, file).first == 0 ? InsertLogRow(*m_sql, file, station) : 0;
    if (logId == 0) {
      report.alreadyArchived = true;  // another writer has just added it
      return;
    }
    batch.Write(*m_sql, logId, report);
  });
  return report;
}

// When the first look finds the file archived, nothing is drained and *load keeps its old
// contents.
AddReport Archive::AddLog(const std::string& logPath, LoadReport* load, const std::string& station) {
  const SourceFile file = DescribeFile(logPath, SourceKind::KissLog);
  LogReadAhead reading(logPath);  // meanwhile the archive makes ready
  return AddFile(
      file,
      [&](const ReceptionSink& sink) {
        const LoadReport report = reading.Drain(sink);
        if (load) *load = report;
      },
      station);
}

AddReport Archive::AddToGrowingLog(GrowingLog& log, const SourceFile& nowAsItIs,
                                   const std::function<void(const ReceptionSink&)>& fill) {
  RequireWriting();
  AddReport report;
  GrowingLog next;  // taken on only once the batch is committed
  // Each try starts again from the caller's log and calls fill anew, so fill must be able to
  // deliver its receptions more than once.
  InOneChange([&] {
    report = AddReport();
    next = log;
    next.Place(*m_sql, nowAsItIs);
    ReceptionBatch batch;
    fill([&](const Reception& reception) {
      // A reception the log does not take is counted as known but not written.
      if (next.Takes(reception.position)) {
        batch.Add(reception);
      } else {
        ++report.beacons;
        ++report.known;
      }
    });
    batch.Write(*m_sql, next.m_logId, report);
    next.Describe(*m_sql, nowAsItIs);  // may merge the pass into another row of the same file
  });
  log = next;
  return report;
}

}  // namespace qelta::archive
