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

// Decodes the segments of a log on `workers` threads and writes their CSV
// lines (the header excluded) to sink in log order; the rejection lines go
// to report in log order too. Only a few segments are held at any time, so
// memory does not grow with the log. Offsets are the log's own. Throws the
// first error of a worker or of the sink.
LoadReport DecodeSegments(const LogFile& log, const std::vector<LogSegment>& segments, unsigned workers,
                          OutputSink& sink, char decimalSeparator, const RejectionText& rejectionText,
                          const std::function<void(std::string_view)>& report);

}  // namespace qelta::cli
