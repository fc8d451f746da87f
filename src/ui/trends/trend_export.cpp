/*
 * Marks the wanted ids in a table, then walks the archive once and writes the marked beacons, so
 * the order of ids does not matter.
 */
#include "ui/trends/trend_export.h"

#include <algorithm>
#include <vector>

#include "export/atomic_file.h"
#include "export/csv_writer.h"
#include "ingest/telemetry_decoder.h"

namespace qelta::ui {

void WriteTrendCsv(archive::Archive& archive, std::span<const std::int64_t> ids, const std::string& path,
                   char decimalSeparator) {
  std::int64_t last = 0;
  for (const std::int64_t id : ids) last = std::max(last, id);
  // Indexed by id: ids 7 and 3 need eight entries. Without ids there is one unmarked entry, and
  // only the header is written.
  std::vector<bool> wanted(static_cast<std::size_t>(last) + 1, false);
  for (const std::int64_t id : ids) {
    if (id > 0) wanted[static_cast<std::size_t>(id)] = true;
  }
  AtomicFile file(path);
  CsvWriter writer(file, decimalSeparator);
  writer.WriteHeader(true);
  TelemetryRecord record;
  archive.ForEachBeacon([&](const archive::ArchivedBeacon& beacon) {
    if (beacon.id > last || !wanted[static_cast<std::size_t>(beacon.id)]) return;
    DecodeTelemetry(archive::TelemetryFrame(beacon.telemetry), record);
    writer.WriteRecord(record, beacon.receivedMs);
  });
  writer.Flush();
  // Comes last, after the writer's flush, so that only a finished file is committed.
  file.Commit();
}

}  // namespace qelta::ui
