#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/growing_log.h"
#include "archive/reception_blocks.h"
#include "archive/sqlite_db.h"
#include "ingest/log_loader.h"

namespace qelta::archive {

// A beacon's telemetry: frame positions 18 to 93, the information field.
inline constexpr std::size_t TelemetryOffset = 17;
inline constexpr std::size_t TelemetrySize = 76;

enum class SourceKind { KissLog = 0, NetworkExport = 1 };

// A file as the archive knows it: the same path, size and modification time
// is the same file, archived once.
struct SourceFile {
  std::string path;  // absolute
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  SourceKind kind = SourceKind::KissLog;
};

// The file at path as it is now; throws QeltaError naming it when it cannot
// be looked at.
SourceFile DescribeFile(const std::string& path, SourceKind kind);

// One reception of a beacon, to be archived.
struct Reception {
  std::span<const std::uint8_t> frame;  // positions 1.. (KISS command byte first), at least 93
  double satTime = 0;                   // channel 3 of its record, seconds
  std::uint64_t position = 0;           // byte offset in a log, line in an export
  std::optional<std::int64_t> receivedMs;
};

// What adding one file did.
struct AddReport {
  std::uint64_t beacons = 0;  // receptions in the file
  std::uint64_t added = 0;    // beacons new to the archive
  std::uint64_t known = 0;    // beacons archived before (or twice in this file)
  bool alreadyArchived = false;  // this very file was archived before; nothing added
};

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

// A frame holding the telemetry at positions 18 to 93, for DecodeTelemetry
// (the address bytes before it do not take part in decoding).
std::array<std::uint8_t, 93> TelemetryFrame(std::span<const std::uint8_t> telemetry);

// The mission archive: every beacon ever added, once, with every reception.
// Opening and each add throw QeltaError with a message for the user. One
// thread at a time per Archive; other programs (or other Archive objects on
// the same file) may write at the same time and are waited for.
class BeaconKeys;

class Archive {
 public:
  // Opens (or creates) the archive file at path; see OpenArchiveFile. An
  // archive opened for reading refuses to add.
  explicit Archive(const std::string& path, ArchiveAccess access = ArchiveAccess::ReadWrite);
  ~Archive();
  Archive(Archive&&) noexcept;

  const std::string& Path() const { return m_path; }

  // Adds the KISS log's beacons in one transaction; nothing when the same
  // log was archived before. load, if given, receives the loader's report.
  AddReport AddLog(const std::string& logPath, LoadReport* load = nullptr);

  // Adds the receptions fill hands over, as the file's, in one
  // transaction; nothing (fill is not called) when the same file was
  // archived before. An exception from fill leaves the archive as it was.
  using ReceptionSink = std::function<void(const Reception&)>;
  AddReport AddFile(const SourceFile& file, const std::function<void(const ReceptionSink&)>& fill);

  // Adds the next batch of a log still being written (see GrowingLog), in
  // one transaction: the receptions fill hands over, then the file as it
  // is now (described after the batch's bytes were read) as the log's size
  // and modification time. The last batch, empty or not, describes the
  // finished file. An exception leaves the archive and log as they were.
  AddReport AddToGrowingLog(GrowingLog& log, const SourceFile& nowAsItIs,
                            const std::function<void(const ReceptionSink&)>& fill);

  // Every beacon in archive order.
  void ForEachBeacon(const std::function<void(const ArchivedBeacon&)>& visit);
  // Every reception in the order archived.
  void ForEachReception(const std::function<void(const ArchivedReception&)>& visit);
  // The path of each archived file by its id (index 0 unused).
  std::vector<std::string> LogPaths();
  ArchiveStats Stats();

  Database& Db() { return m_db; }

 private:
  void RequireWriting() const;
  // Inside the open transaction: the file's receptions that fill hands over.
  void WriteReceptions(std::int64_t logId, AddReport& report, const std::function<void(const ReceptionSink&)>& fill);

  std::string m_path;
  Database m_db;

  std::unique_ptr<BeaconKeys> m_keys;
  ArchiveAccess m_access;
};

}  // namespace qelta::archive
