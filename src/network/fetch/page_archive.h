#pragma once

// Fetched pages into the mission archive. Each page is archived as a
// network export named by its address, in one transaction, its frames
// judged by the same beacon check as an export file's (KISS port 0). The
// mark of how far fetching got lies in the archive too: an empty export
// named "<server>/api/telemetry/?satellite=<NORAD> fetched to <UTC>",
// written once a fetch has read every page.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "ingest/beacon_check.h"
#include "network/fetch/fetched_page.h"

namespace qelta::network {

// What one fetch brought, over all its pages.
struct FetchTotals {
  std::uint64_t pages = 0, frames = 0;
  archive::AddReport add;                                    // beacons found, new, already archived
  std::array<std::uint64_t, FrameVerdictCount> byVerdict{};  // frames not taken, by reason
  std::optional<std::int64_t> newestMs;                      // the newest reception time of any frame
};

// The satellite fetched and the server it came from (its base address,
// without a trailing '/').
struct FetchSubject {
  std::string server;
  std::string norad;
};

// Archives the page's beacons and adds what it brought to totals. A page
// archived before (the same address and answer) adds nothing. An error
// leaves the archive as it was before the page.
void ArchivePage(archive::Archive& archive, const FetchedPage& page, FetchTotals& totals);

// The newest reception time that a finished fetch of subject read, if any.
std::optional<std::int64_t> LastFetchMark(archive::Archive& archive, const FetchSubject& subject);

// Notes that a fetch of subject has read everything up to newestMs.
void RecordFetchMark(archive::Archive& archive, const FetchSubject& subject, std::int64_t newestMs);

}  // namespace qelta::network
