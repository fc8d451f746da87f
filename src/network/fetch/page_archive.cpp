/*
 * Files a page's beacons in the archive as one source, and keeps marks of how far each subject has
 * been fetched. ArchivePage judges the frames into totals of its own and adds them to the caller's
 * after AddFile returns, so if that throws, only the page count has changed. A mark is a source
 * without receptions whose path ends in a time; LastFetchMark finds it again among the archive's
 * logs.
 */
#include "network/fetch/page_archive.h"

#include <algorithm>
#include <vector>

#include "archive/network_export.h"
#include "format/utc_time.h"

namespace qelta::network {
namespace {

// Shared by writing and reading marks: with other wording, marks already stored are no longer
// found. The text after the number keeps satellite 12 from matching marks of 123.
std::string MarkPrefix(const FetchSubject& subject) {
  return subject.server + "/api/telemetry/?satellite=" + subject.norad + " fetched to ";
}

struct JudgedBeacon {
  // Points into the page's frames, so the page must outlive it.
  const FetchedFrame* fetched;
  double satTime;
  std::uint64_t position;  // the frame's place in the page, from 1
};

// The page's beacons; the other frames counted by reason.
std::vector<JudgedBeacon> JudgePage(const FetchedPage& page, FetchTotals& totals) {
  std::vector<JudgedBeacon> beacons;
  std::uint64_t position = 0;
  for (const FetchedFrame& fetched : page.frames) {
    // Counts rejected frames too: a beacon, another frame and a beacon give positions 1 and 3.
    ++position;
    totals.newestMs = std::max(totals.newestMs.value_or(fetched.receivedMs), fetched.receivedMs);
    const auto satTime = archive::JudgeExportFrame(fetched.frame, totals.byVerdict);
    if (satTime) beacons.push_back({&fetched, *satTime, position});
  }
  return beacons;
}

}  // namespace

void ArchivePage(archive::Archive& archive, const FetchedPage& page, FetchTotals& totals) {
  ++totals.pages;
  if (page.frames.empty()) return;  // nothing to keep, not even its address
  FetchTotals pageTotals;
  const std::vector<JudgedBeacon> beacons = JudgePage(page, pageTotals);
  // The answer's digest stands in for a file's modification time: the same
  // address with other frames is another page.
  const archive::SourceFile file{page.url, static_cast<std::int64_t>(page.bytes),
                                 static_cast<std::int64_t>(page.digest), archive::SourceKind::NetworkExport};
  archive::AddReport added = archive.AddFile(file, [&](const archive::ReceptionSink& sink) {
    for (const JudgedBeacon& beacon : beacons) {
      const FetchedFrame& fetched = *beacon.fetched;
      sink(archive::Reception{fetched.frame, beacon.satTime, beacon.position, fetched.receivedMs, fetched.observer});
    }
  });
  // A page met again still counts its beacons, all as known and none as added.
  if (added.alreadyArchived) added = {beacons.size(), 0, beacons.size(), false};
  totals.frames += page.frames.size();
  totals.add.beacons += added.beacons;
  totals.add.added += added.added;
  totals.add.known += added.known;
  for (std::size_t i = 0; i < totals.byVerdict.size(); ++i) totals.byVerdict[i] += pageTotals.byVerdict[i];
  if (pageTotals.newestMs) totals.newestMs = std::max(totals.newestMs.value_or(0), *pageTotals.newestMs);
}

std::optional<std::int64_t> LastFetchMark(archive::Archive& archive, const FetchSubject& subject) {
  const std::string prefix = MarkPrefix(subject);
  std::optional<std::int64_t> mark;
  for (const archive::ArchivedLog& log : archive.Logs()) {
    if (log.kind != archive::SourceKind::NetworkExport || log.path.rfind(prefix, 0) != 0) continue;
    const auto ms = ParseUtcTime(std::string_view(log.path).substr(prefix.size()));
    // Several marks may match; the latest time wins, whatever the order of the logs, and a path
    // whose time does not parse is passed over.
    if (ms) mark = std::max(mark.value_or(*ms), *ms);
  }
  return mark;
}

void RecordFetchMark(archive::Archive& archive, const FetchSubject& subject, std::int64_t newestMs) {
  // The time lives in the path alone, so UtcTime must write what ParseUtcTime reads.
  const archive::SourceFile mark{MarkPrefix(subject) + UtcTime(newestMs), 0, 0, archive::SourceKind::NetworkExport};
  archive.AddFile(mark, [](const archive::ReceptionSink&) {});
}

}  // namespace qelta::network
