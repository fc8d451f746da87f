/*
 * Builds the text lines shown to the user about a log; they start with the log's name and end in a
 * newline, so callers can append several and write them together.
 */
#include "cli/decode/report_lines.h"

#include "format/utc_time.h"
#include "ingest/frame_list.h"

namespace qelta::cli {
namespace {

std::string Count(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string Summary(const std::string& log, const LoadReport& report, const std::string& csvName,
                    std::string_view cutShortAs) {
  return log + ": " + LoadSummary(report, cutShortAs) + " -> " + csvName + "\n";
}

std::string RejectionLine(const std::string& log, const RejectedFrame& frame) {
  std::string line = log + ": frame at byte " + Count(frame.offset) + ": " + std::string(Describe(frame.reason));
  // A frame without a source gets no empty parentheses.
  if (!frame.source.empty()) line += " (" + std::string(frame.source) + ")";
  return line + "\n";
}

std::string TimestampLine(const std::string& log, std::uint64_t offset, std::optional<std::int64_t> ms) {
  // A missing time is reported as out of range.
  return log + ": frame at byte " + Count(offset) + ": timestamp " + (ms ? UtcTime(*ms) : "out of range") + "\n";
}

}  // namespace qelta::cli
