/*
 * Reads a log into a LoadOutcome and then writes its CSV. LoadLog hands each beacon to a hook that
 * adds it to the outcome's records, and WriteCsvBeside turns those into the file only after the
 * whole log was read.
 */
#include "ui/load_command.h"

#include "export/csv_writer.h"
#include "export/output_path.h"
#include "ingest/beacon_check.h"
#include "model/error.h"
#include "ui/qt_text.h"

namespace qelta::ui {
namespace {

QString WriteCsvBeside(const std::string& logPath, const RecordStore& records, char decimalSeparator) {
  const std::string csvPath = DeriveOutputPath(logPath, ".csv");
  if (IsSameFile(logPath, csvPath)) {
    return QStringLiteral("cannot write '%1': it would replace the log itself").arg(FromPathString(csvPath));
  }
  try {
    WriteCsv(csvPath, records.Records(), decimalSeparator);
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
  hooks.afterFrame = afterFrame;
  try {
    outcome.report = LoadLog(path, hooks);
  } catch (const QeltaError& e) {
    outcome.message = QString::fromStdString(e.what());
    // Beacons added before the failure go, so a failed load never returns half a log.
    outcome.records.Clear();
    return outcome;
  }
  // This is set before the CSV is written, so a CSV that fails still leaves a loaded outcome, and
  // its reason joins the message after a semicolon if there is one already.
  outcome.loaded = true;
  const QString csvMessage = WriteCsvBeside(path, outcome.records, decimalSeparator);
  if (outcome.records.TlmCount() == 0) {
    outcome.message = QStringLiteral("no beacon of %1 found in '%2'").arg(ToQString(SatelliteCall), logPath);
  }
  if (!csvMessage.isEmpty()) {
    outcome.message = outcome.message.isEmpty() ? csvMessage : outcome.message + QStringLiteral("; ") + csvMessage;
  }
  return outcome;
}

}  // namespace qelta::ui
