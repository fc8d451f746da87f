#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "ingest/frame_list.h"
#include "ingest/log_loader.h"
#include "model/channel_statistics.h"
#include "model/record_store.h"

namespace qelta::ui {

// What a load brought: the records when the log was read to its end, and
// what the status line should say when something went wrong (empty when all
// went well).
struct LoadOutcome {
  bool loaded = false;
  RecordStore records;
  LoadReport report;
  // Every frame of the log and every channel's statistics, for the Frames
  // and Statistics windows; shared with them, never changed after the load.
  std::shared_ptr<const FrameList> frames = std::make_shared<FrameList>();
  LoadStatistics statistics;
  QString message;
};

// Reads the log at logPath and writes its CSV beside it. afterFrame runs
// after every frame and every chunk read and every CSV line written; an exception it throws
// ends the load, leaves any earlier CSV as it was and passes through. A log
// that cannot be read gives loaded false; a CSV that cannot be written still
// gives the records, with the reason in message.
// progress, when given, follows the bytes read.
struct LoadProgress {
  std::uint64_t bytesRead = 0;
  std::uint64_t logSize = 0;
};
LoadOutcome RunLoad(const QString& logPath, char decimalSeparator, const std::function<void()>& afterFrame,
                    LoadProgress* progress = nullptr);

}  // namespace qelta::ui
