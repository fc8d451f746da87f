#pragma once

// The archive's vocabulary: what the facade (archive/archive.h) and the
// files below it both speak. Files below the facade include this, never the
// facade.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ingest/beacon_check.h"

namespace qelta::archive {

enum class SourceKind { KissLog = 0, NetworkExport = 1 };

// A file as the archive knows it: the same path, size and modification time
// is the same file, archived once.
struct SourceFile {
  std::string path;  // absolute
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  SourceKind kind = SourceKind::KissLog;
};

// The path a file is archived under: absolute, with its links resolved
// (as far as they exist), so that one file has one name in the archive.
std::string ArchivedPath(const std::string& path);

// The file at path as it is now; throws QeltaError naming it when it cannot
// be looked at.
SourceFile DescribeFile(const std::string& path, SourceKind kind);

// One reception of a beacon, to be archived.
struct Reception {
  std::span<const std::uint8_t> frame;  // positions 1.. (KISS command byte first), at least 93
  double satTime = 0;                   // channel 3 of its record, seconds
  std::uint64_t position = 0;           // byte offset in a log, line in an export
  std::optional<std::int64_t> receivedMs;
  // Who received it, when the reception itself says (a network database's
  // frame names its observer); empty: the file's station, if any.
  std::string_view station = {};
};

// One reception as archived.
struct ArchivedReception {
  std::int64_t beaconId = 0;
  std::int64_t logId = 0;
  std::uint64_t position = 0;  // byte offset in a log, line in an export
  std::optional<std::int64_t> receivedMs;
};

// Takes the receptions of a file being added, one at a time.
using ReceptionSink = std::function<void(const Reception&)>;

// What adding one file did.
struct AddReport {
  std::uint64_t beacons = 0;     // receptions in the file
  std::uint64_t added = 0;       // beacons new to the archive
  std::uint64_t known = 0;       // beacons archived before (or twice in this file)
  bool alreadyArchived = false;  // this very file was archived before; nothing added
};

// What removing an archived file did.
struct RemoveReport {
  std::uint64_t logs = 0;        // rows of files removed
  std::uint64_t receptions = 0;  // their receptions
  std::uint64_t beacons = 0;     // beacons no other file had received
};

// A span of reception times, from inclusive, to exclusive, either end
// open. A reception of unknown time lies outside any cut.
struct TimeCut {
  std::optional<std::int64_t> fromMs, toMs;

  bool Cuts() const { return fromMs || toMs; }
  bool Takes(const std::optional<std::int64_t>& ms) const;
};

// A frame holding the telemetry at positions 18 to 93, for DecodeTelemetry
// (the address bytes before it do not take part in decoding).
std::array<std::uint8_t, BeaconLength> TelemetryFrame(std::span<const std::uint8_t> telemetry);

}  // namespace qelta::archive
