#pragma once

#include <functional>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "ingest/log_loader.h"
#include "ingest/log_segments.h"

namespace qelta::cli {

// What becomes of a frame that is not a beacon: a line of text for the user,
// or nothing (an empty function: not listed).
using RejectionText = std::function<std::string(const RejectedFrame&)>;
// The same for a timestamp frame: its offset and time.
using TimestampText = std::function<std::string(std::uint64_t offset, std::optional<std::int64_t> ms)>;

// How a log's CSV and report are written.
struct CsvOptions {
  char decimalSeparator = '.';
  bool receptionColumn = false;  // each line begins with the beacon's reception time
  RejectionText rejectionText;
  TimestampText timestampText;
};

// Decodes the segments of a log on `workers` threads and writes their CSV
// lines (the header excluded) to sink in log order; the rejection lines go
// to report in log order too, and so do the timestamp lines. Only a few segments are held at any time, so
// memory does not grow with the log. Offsets are the log's own. Throws the
// first error of a worker or of the sink.
LoadReport DecodeSegments(const LogFile& log, const std::vector<LogSegment>& segments, unsigned workers,
                          OutputSink& sink, const CsvOptions& options,
                          const std::function<void(std::string_view)>& report);

}  // namespace qelta::cli
