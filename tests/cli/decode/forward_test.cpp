// qelta-decode --listen --forward as users run it: a TNC played by a KISS
// server, the network's database by its stand-in, both on 127.0.0.1.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "decode_process.h"
#include "decoded_bytes.h"
#include "ingest/log_loader.h"
#include "kiss_server.h"
#include "live_checks.h"
#include "network/sids_body.h"
#include "sids_stand_in.h"
#include "temp_dir.h"

namespace qelta::testing {
namespace {

using namespace std::chrono_literals;

const std::size_t Pieces[] = {1, 300, 17, 64};

// Polls up to 600 times with 50 ms between, so it gives up after about 30 seconds. It only returns
// false then; the caller has to assert the result.
template <typename Condition>
bool WaitUntil(const Condition& done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// These values must stay the same as those in ListenArgs, because the expected bodies are made
// from this station while the process gets its own from the command line.
network::Station TestStation() {
  network::Station station;
  station.callsign = "JA1ZZZ";
  station.latitude = -33.87;
  station.longitude = 139.76;
  station.norad = 12345;
  return station;
}

std::vector<std::string> ListenArgs(const std::string& tnc, const std::string& record, const std::string& url,
                                    const std::string& outbox) {
  return {"--listen",   tnc,      "--record",    record,   "--forward", url,     "--callsign", "JA1ZZZ",
          "--latitude", "-33.87", "--longitude", "139.76", "--norad",   "12345", "--outbox",   outbox};
}

// What the recorded log's beacons must be posted as.
void AddExpectedBodies(const std::string& log, std::multiset<std::string>& bodies) {
  // The expectation comes from the recording and not from the frames sent, so a posted body must
  // carry the very reception time that was recorded. Each beacon in the log therefore needs one. A
  // multiset keeps equal bodies apart, so a beacon posted twice would not go unnoticed.
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord&) {
    bodies.insert(network::SidsBody(frame.bytes.subspan(1), frame.receivedMs.value(), TestStation()));
  };
  LoadLog(log, hooks);
}

std::multiset<std::string> Taken(const SidsStandIn& server) {
  std::multiset<std::string> bodies;
  for (const Post& post : server.Posts()) {
    // Requests that got another status, or no answer at all, do not count as taken.
    if (post.status == 201) bodies.insert(post.body);
  }
  return bodies;
}

// The database is down for the first half of the pass, and qelta-decode is
// ended and started again in the middle: every beacon arrives exactly once
// after the database is back, with the time it was received.
TEST(LiveForward, EveryBeaconArrivesOnceAfterTheServerComesBackAcrossARestart) {
  // Each run records into a folder of its own, while both share one outbox file, the only way for
  // the first run's beacons to reach the second.
  TempDir dir;
  std::filesystem::create_directory(dir.File("first"));
  std::filesystem::create_directory(dir.File("second"));
  SidsStandIn server;
  const std::string url = server.Url();
  server.Stop();
  KissServer tnc;
  tnc.Listen();
  const std::string source = "127.0.0.1:" + std::to_string(tnc.Port());
  const auto frames = TncFrames(30);  // 20 beacons
  const std::string outbox = dir.File("outbox.sqlite");
  {
    RunningDecode decode(ListenArgs(source, dir.File("first"), url, outbox));
    ASSERT_TRUE(tnc.Accept());
    // Half of the 30 frames hold 10 of the 20 beacons, and the other half goes to the second run,
    // which counts from 1 again.
    tnc.Send(Joined(frames, 0, 15), Pieces);
    ASSERT_TRUE(decode.WaitForOut("beacon 10:"));
    ASSERT_TRUE(decode.WaitForErr("forwarding to " + url + ": "));
    tnc.Drop();
    const Process run = decode.Stop(SIGTERM);
    // A listening run ended by SIGTERM exits with 0, as that is its normal end.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("forwarded 0, waiting 10\n"), std::string::npos) << run.out;
  }
  RunningDecode decode(ListenArgs(source, dir.File("second"), url, outbox));
  ASSERT_TRUE(tnc.Accept());
  server.Start();
  tnc.Send(Joined(frames, 15, 30), Pieces);
  ASSERT_TRUE(decode.WaitForOut("beacon 10:"));
  // Ten of these were left in the outbox by the first run and ten are new.
  ASSERT_TRUE(server.WaitForPosts(201, 20));
  // The status line comes while it runs, not only at the end.
  EXPECT_TRUE(decode.WaitForErr("qelta-decode: forwarded 20, waiting 0\n"));
  std::this_thread::sleep_for(1500ms);  // nothing comes twice
  const Process run = decode.Stop(SIGTERM);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("forwarded 20, waiting 0\n"), std::string::npos) << run.out;
  // Such a warning would leave the exit status at 0, so the text is looked for by itself.
  EXPECT_EQ(run.err.find("Timers cannot be started"), std::string::npos) << run.err;

  std::multiset<std::string> expected;
  AddExpectedBodies(RecordedLog(dir.File("first")), expected);
  AddExpectedBodies(RecordedLog(dir.File("second")), expected);
  // Without this check, two empty recordings would match a server that took nothing. The total
  // number of posts below also catches extra requests that were not answered with 201.
  EXPECT_EQ(expected.size(), 20u);
  EXPECT_EQ(Taken(server), expected);
  EXPECT_EQ(server.Posts().size(), 20u);
}

// A database that never answers holds no beacon back: the CSV has every
// line as soon as without forwarding, and the beacons wait in the outbox.
TEST(LiveForward, AHangingServerDoesNotDelayTheCsv) {
  TempDir dir;
  SidsStandIn server;
  server.Behave("hang");
  KissServer tnc;
  tnc.Listen();
  const std::string source = "127.0.0.1:" + std::to_string(tnc.Port());
  RunningDecode decode(ListenArgs(source, dir.Path().string(), server.Url(), dir.File("outbox.sqlite")));
  ASSERT_TRUE(tnc.Accept());
  const auto frames = TncFrames(300);  // 200 beacons
  const auto start = std::chrono::steady_clock::now();
  tnc.Send(Joined(frames, 0, frames.size()), Pieces);
  ASSERT_TRUE(decode.WaitForOut("beacon 200:"));
  const std::string log = RecordedLog(dir.Path());
  const std::string csv = dir.File(std::filesystem::path(log).stem().string() + ".csv");
  // One header line and 200 beacon lines make 201 line ends. The file is polled because the
  // beacon's line on standard output does not prove that the CSV already holds it.
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(csv), "\n") == 201; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // Status 0 marks a request still without an answer. Waiting for one shows that forwarding was
  // really stuck, and had not merely failed to begin.
  ASSERT_TRUE(server.WaitForPosts(0, 1));  // the first requests hang
  const Process run = decode.Stop(SIGTERM);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("forwarded 0, waiting 200\n"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(csv), BatchCsv(log, false));
}

TEST(LiveForward, RefusesToForwardWithoutWhatTheDatabaseNeeds) {
  struct UsageCase {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Status 1 goes with a station detail that forwarding needs and was not given, status 2 with a
  // value that is invalid or an option that does not fit the others. Every case has to end by
  // itself, as RunDecode sends no signal.
  const UsageCase cases[] = {
      {{"--listen", "127.0.0.1:1", "--forward", "satnogs", "--callsign", "JA1ZZZ"}, 1, "--norad"},
      {{"--listen", "127.0.0.1:1", "--forward", "satnogs", "--norad", "12345"}, 1, "--callsign"},
      {{"--listen", "127.0.0.1:1", "--forward", "ftp://x"}, 2, "invalid server 'ftp://x'"},
      {{"--listen", "127.0.0.1:1", "--forward", "http://"}, 2, "invalid server 'http://'"},
      {{"--listen", "127.0.0.1:1", "--forward", "https:///api/"}, 2, "invalid server 'https:///api/'"},
      {{"--listen", "127.0.0.1:1", "--forward", "satnogs", "--latitude", "91"}, 2, "invalid latitude '91'"},
      {{"--follow", "x.kss", "--forward", "satnogs"}, 2, "go with --listen only"},
      {{"x.kss", "--norad", "12345"}, 2, "go with --listen only"},
      {{"--listen", "127.0.0.1:1", "--norad", "12345"}, 2, "go with '--forward'"},
  };
  for (const UsageCase& c : cases) {
    const Process run = RunDecode(c.args);
    EXPECT_EQ(run.status, c.status) << c.says << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace qelta::testing
