#pragma once

// Reads the network's telemetry database page after page over HTTP(S):
//
//   GET <server>/api/telemetry/?satellite=<NORAD>&start=<UTC>
//   Authorization: Token <token>
//
// Each answer is a page of frames (see telemetry_json.h); its Link header's
// rel="next" names the next page, and the end is an answer without one or
// a 404. A 429 is asked again after its Retry-After. Redirects and next
// pages are followed only on the same scheme, host and port, so the token
// goes nowhere else. Certificates are always verified; a station's own
// certificate authority can be added. Runs a local event loop: a
// QCoreApplication must exist.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "network/fetch/fetched_page.h"

namespace qelta::network {

struct FetchSettings {
  std::string server;  // base address, http:// or https://
  std::string norad;
  std::optional<std::int64_t> startMs;  // only frames received from then on
  std::string caFile;                   // PEM certificates trusted besides the system's
  std::string token;                    // never shown in any message
  std::string userAgent = "qelta";
  std::uint64_t maxAnswerBytes = std::uint64_t{64} << 20;  // a larger answer is refused
  std::size_t maxFrames = 100'000;                         // frames taken from one page
  int answerTimeoutMs = 60'000;                            // silence this long ends an answer
  std::int64_t longestWaitMs = 600'000;                    // a longer Retry-After gives up
  std::int64_t defaultWaitMs = 30'000;                     // a 429 without a usable Retry-After
  int mostWaits = 10;                                      // 429s in a row for one page
};

// The first page's address; throws QeltaError when server is no http(s)
// address.
std::string FirstPageUrl(const FetchSettings& settings);

// Fetches page after page, handing each to take before the next is asked
// for; note tells of waits. Throws QeltaError naming the page and the
// reason for an answer it cannot take; pages taken before stay taken.
void FetchTelemetry(const FetchSettings& settings, const std::function<void(const FetchedPage&)>& take,
                    const std::function<void(const std::string&)>& note);

}  // namespace qelta::network
