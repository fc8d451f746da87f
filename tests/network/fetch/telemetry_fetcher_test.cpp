// The fetcher's waits and time limits, with limits short enough for a test.

#include "network/fetch/qt/telemetry_fetcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "model/error.h"
#include "standin_server.h"

namespace qelta::network {
namespace {

constexpr const char* Token = "t0ken";

// What a fetch did before it ended; error stays empty when it ran to completion.
struct Outcome {
  std::size_t pages = 0;
  std::vector<std::string> notes;
  std::string error;
};

// Fetches two frames from a server with a page size of 1, so an undisturbed run gives two pages.
// The server, norad and token in settings are overwritten; the other limits are the caller's.
Outcome FetchFrom(const std::vector<std::string>& faults, FetchSettings settings) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("frames.json"),
                     testing::FramesJson({{"00", "2026-03-01T12:00:00Z", "A"}, {"01", "2026-03-01T12:00:01Z", "B"}}));
  std::vector<std::string> args{"--frames", dir.File("frames.json"), "--norad", "1", "--page-size", "1", "--token",
                                Token};
  args.insert(args.end(), faults.begin(), faults.end());
  testing::StandInServer server(args);
  settings.server = server.Url();
  settings.norad = "1";
  settings.token = Token;
  // QCoreApplication keeps references to argc and argv, so they must outlive it and are declared
  // before it.
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  Outcome outcome;
  try {
    FetchTelemetry(
        settings, [&](const FetchedPage&) { ++outcome.pages; },
        [&](const std::string& note) { outcome.notes.push_back(note); });
  } catch (const QeltaError& error) {
    // Pages and notes gathered before the failure stay in the outcome, so tests can check how far
    // the fetch came.
    outcome.error = error.what();
  }
  return outcome;
}

TEST(TelemetryFetcher, WaitsAsEachFormOfRetryAfterSays) {
  FetchSettings settings;
  settings.defaultWaitMs = 10;
  // Faults are numbered by request, retries included: 1 fails, 2 brings the first page, 3 fails
  // and 4 brings the second. The 10 ms default wait is shown rounded up to 1 s, and the date long
  // past gives 0 s.
  const Outcome outcome = FetchFrom({"--fault", "1:429:-", "--fault", "3:429:Sun, 06 Nov 1994 08:49:37 GMT"}, settings);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.pages, 2u);
  EXPECT_EQ(outcome.notes,
            (std::vector<std::string>{"the server is busy (HTTP 429): waiting 1 s (no usable Retry-After)",
                                      "the server is busy (HTTP 429): waiting 0 s"}));
}

TEST(TelemetryFetcher, GivesUpOnAServerStillBusyOrSilent) {
  FetchSettings busy;
  busy.mostWaits = 2;
  // Request 1 succeeds; 2 is the second page, and 3 and 4 are its retries after the two permitted
  // waits.
  const Outcome stillBusy = FetchFrom({"--fault", "2:429:0", "--fault", "3:429:0", "--fault", "4:429:0"}, busy);
  EXPECT_EQ(stillBusy.pages, 1u);
  EXPECT_NE(stillBusy.error.find("cursor=1': still busy after 2 waits"), std::string::npos) << stillBusy.error;

  FetchSettings impatient;
  // The message rounds this up as well, so 300 ms reads as 1 s.
  impatient.answerTimeoutMs = 300;
  const Outcome silent = FetchFrom({"--fault", "2:hang:5"}, impatient);
  EXPECT_EQ(silent.pages, 1u);
  EXPECT_NE(silent.error.find("cursor=1': no answer within 1 s"), std::string::npos) << silent.error;
}

TEST(TelemetryFetcher, RefusesAnAddressThatIsNoServer) {
  // In turn: a scheme other than HTTP, a login within the address, no scheme, and no host.
  for (const char* server : {"ftp://db.example", "https://user:pw@db.example", "db.example", "http://"}) {
    FetchSettings settings;
    settings.server = server;
    EXPECT_THROW(FirstPageUrl(settings), QeltaError) << server;
  }
  FetchSettings settings;
  // The base path is kept and its closing slash is not doubled. The start time is one millisecond
  // past noon, to show that milliseconds reach the query.
  settings.server = "https://db.example/base/";
  settings.norad = "99999";
  settings.startMs = 1'772'366'400'001;
  EXPECT_EQ(FirstPageUrl(settings),
            "https://db.example/base/api/telemetry/?satellite=99999&start=2026-03-01T12:00:00.001Z");
}

}  // namespace
}  // namespace qelta::network
