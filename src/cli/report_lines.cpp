/*
 * Builds the lines that tell the user how a log was decoded: its summary, its rejected frames and
 * its timestamps. Each ends in a newline, so it can be written out or joined to others as it is.
 */
#include "cli/report_lines.h"

#include "format/utc_time.h"

namespace qelta::cli {
namespace {

std::string Count(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string Summary(const std::string& log, const LoadReport& report, const std::string& csvName) {
  std::string line = log + ": " + Count(report.framesRead) + " frames read, " + Count(report.beacons) +
                     " beacons decoded, " + Count(report.Rejected()) + " rejected";
  std::string reasons;
  // The verdict's number is also its index in byVerdict. Beacons are in the line already and zero
  // counts are skipped: counts of 0 and 3 for two kinds of rejection list the second alone.
  for (int v = 0; v < FrameVerdictCount; ++v) {
    const auto verdict = static_cast<FrameVerdict>(v);
    const auto n = report.byVerdict[static_cast<std::size_t>(v)];
    if (verdict == FrameVerdict::Beacon || n == 0) continue;
    reasons += (reasons.empty() ? "" : ", ") + Count(n) + " " + std::string(Describe(verdict));
  }
  if (!reasons.empty()) line += " (" + reasons + ")";
  if (report.timestamps > 0) line += ", " + Count(report.timestamps) + " timestamps";
  return line + " -> " + csvName + "\n";
}

std::string RejectionLine(const std::string& log, const RejectedFrame& frame) {
  std::string line = log + ": frame at byte " + Count(frame.offset) + ": " + std::string(Describe(frame.reason));
  if (!frame.source.empty()) line += " (" + std::string(frame.source) + ")";
  return line + "\n";
}

// An empty ms stands for a time that cannot be shown and prints as "out of range".
std::string TimestampLine(const std::string& log, std::uint64_t offset, std::optional<std::int64_t> ms) {
  return log + ": frame at byte " + Count(offset) + ": timestamp " + (ms ? UtcTime(*ms) : "out of range") + "\n";
}

}  // namespace qelta::cli
