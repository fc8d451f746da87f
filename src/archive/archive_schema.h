#pragma once

// The archive's tables. A beacon is its 76 telemetry bytes (frame positions
// 18 to 93): the same bytes received twice are one beacon with two
// receptions. The bytes are the truth; satellite time, first log and
// earliest reception time are kept beside them for quick reading.
//
//   logs              one row per archived file: a KISS log or a network
//                     export, known by path, size and modification time
//   beacon_blocks     the beacons in archive order (first added first),
//                     4096 to a row (see beacon_blocks.h)
//   reception_blocks  every time a beacon was found: which file, where in
//                     it (byte offset of a log's frame, line of an export),
//                     when it was received if the file says; up to 4096 of
//                     one file to a row (see reception_blocks.h)

#include <cstdint>

namespace qelta::archive {

class Database;

// "QELT" in the file header's application id field.
inline constexpr std::uint32_t ArchiveApplicationId = 0x51454C54;
inline constexpr int CurrentSchemaVersion = 4;

// Creates the current tables in an empty database.
void CreateSchema(Database& db);

// Brings an archive of an older schema (1 to CurrentSchemaVersion - 1) up to
// date, all in the caller's transaction.
void UpgradeSchema(Database& db, int fromVersion);

}  // namespace qelta::archive
