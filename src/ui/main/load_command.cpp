#include "ui/main/load_command.h"

#include <filesystem>
#include <new>
#include <stdexcept>

#include "export/csv_writer.h"
#include "export/output_path.h"
#include "ingest/beacon_check.h"
#include "model/error.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

// Room for as many beacons as the log could hold (each takes its bytes and a
// FEND), taken before reading: growing the store of a long log moves hundreds
// of megabytes at a time, and the window could not answer meanwhile. Room
// that no record fills is never touched, so it costs no memory.
void ReserveForLog(RecordStore& records, const std::string& logPath) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(logPath, error);
  if (error) return;  // the load itself says what is wrong with the file
  try {
    records.Reserve(static_cast<std::size_t>(bytes / (BeaconLength + 1) + 1));
  } catch (const std::bad_alloc&) {
    // More than the system sets aside at once: the store grows as it fills.
  } catch (const std::length_error&) {
  }
}

QString WriteCsvBeside(const std::string& logPath, const RecordStore& records, char decimalSeparator,
                       const std::function<void()>& afterRecord) {
  const std::string csvPath = DeriveOutputPath(logPath, ".csv");
  if (IsSameFile(logPath, csvPath)) {
    return QStringLiteral("cannot write '%1': it would replace the log itself").arg(FromPathString(csvPath));
  }
  try {
    WriteCsv(csvPath, records.Records(), decimalSeparator, afterRecord);
  } catch (const QeltaError& e) {
    return QString::fromStdString(e.what());
  }
  return {};
}

}  // namespace

LoadOutcome RunLoad(const QString& logPath, char decimalSeparator, const std::function<void()>& afterFrame) {
  LoadOutcome outcome;
  const std::string path = ToPathString(logPath);
  LoadHooks hooks;
  hooks.onBeacon = [&outcome](const TelemetryRecord& record) { outcome.records.Add(record); };
  hooks.onBeaconFrame = [&outcome](const BeaconFrame& frame, const TelemetryRecord&) { outcome.times.Add(frame.receivedMs); };
  hooks.afterFrame = afterFrame;
  hooks.afterChunk = afterFrame;
  ReserveForLog(outcome.records, path);
  try {
    outcome.report = LoadLog(path, hooks);
  } catch (const QeltaError& e) {
    outcome.message = QString::fromStdString(e.what());
    outcome.records.Clear();
    outcome.times.Clear();
    return outcome;
  }
  outcome.loaded = true;
  const QString csvMessage = WriteCsvBeside(path, outcome.records, decimalSeparator, afterFrame);
  if (outcome.records.TlmCount() == 0) {
    outcome.message = QStringLiteral("no beacon of %1 found in '%2'").arg(ToQString(SatelliteCall), logPath);
  }
  if (!csvMessage.isEmpty()) {
    outcome.message = outcome.message.isEmpty() ? csvMessage : outcome.message + QStringLiteral("; ") + csvMessage;
  }
  return outcome;
}

}  // namespace qelta::ui
