#pragma once

#include <QString>
#include <functional>

#include "ingest/log_loader.h"
#include "model/record_store.h"
#include "ui/live/reception_times.h"

namespace qelta::ui {

// What a load brought: the records when the log was read to its end, and
// what the status line should say when something went wrong (empty when all
// went well).
struct LoadOutcome {
  bool loaded = false;
  RecordStore records;
  ReceptionTimes times;  // of the records' frames, where the log has them
  LoadReport report;
  QString message;
};

// Reads the log at logPath and writes its CSV beside it. afterFrame runs
// after every frame and every chunk read and every CSV line written; an exception it throws
// ends the load, leaves any earlier CSV as it was and passes through. A log
// that cannot be read gives loaded false; a CSV that cannot be written still
// gives the records, with the reason in message.
LoadOutcome RunLoad(const QString& logPath, char decimalSeparator, const std::function<void()>& afterFrame);

}  // namespace qelta::ui
