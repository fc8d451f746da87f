/*
 * Builds the phrases used to report what came into the archive, from an add report and from counts
 * kept per verdict.
 */
#include "cli/archive/report_lines.h"

namespace qelta::cli {

std::string Count(std::uint64_t n) { return std::to_string(n); }

std::string BeaconsFoundText(const archive::AddReport& report) {
  return Count(report.beacons) + " beacons found, " + Count(report.added) + " new, " + Count(report.known) +
         " already archived";
}

std::uint64_t NotBeacons(const VerdictCounts& byVerdict) {
  std::uint64_t total = 0;
  // Each slot is added, so the counts must cover refused frames only.
  for (const auto n : byVerdict) total += n;
  return total;
}

std::string ReasonsText(const VerdictCounts& byVerdict) {
  std::string text;
  // The index is also the verdict's enum value, so the array must be laid out in enum order.
  // Counts of 0, 2, 1 give two entries, and the bracket opens at the first one that is not zero.
  for (std::size_t i = 0; i < byVerdict.size(); ++i) {
    if (byVerdict[i] == 0) continue;
    text +=
        (text.empty() ? "(" : ", ") + Count(byVerdict[i]) + " " + std::string(Describe(static_cast<FrameVerdict>(i)));
  }
  return text.empty() ? text : text + ")";
}

}  // namespace qelta::cli
