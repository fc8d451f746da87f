// qelta-archive upload as users run it: an archive of KISS logs (with and
// without reception times) and a network export, the network's database
// played by its stand-in on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "decode_process.h"
#include "frame_builder.h"
#include "ingest/timestamp_frame.h"
#include "network/sids_body.h"
#include "network/station.h"
#include "sids_stand_in.h"
#include "temp_dir.h"
#include "text_count.h"

namespace qelta::testing {
namespace {

// ListsRefusalsAndNeverSendsThemAgain expects this moment written out as 03:04:05.000Z, so the two
// must change together.
constexpr std::int64_t FirstMs = 1'767'323'045'000;  // 2026-01-02T03:04:05Z

// Must hold the same values as the options in UploadArchive::Upload, since the expected bodies are
// built from this station and compared whole with what the command posts.
network::Station TestStation() {
  network::Station station;
  station.callsign = "JA1ZZZ";
  station.latitude = 35.68;
  station.longitude = -0.13;
  station.norad = 12345;
  return station;
}

// The counter is cut to one byte, so two beacons differ only while their numbers stay within 0 to
// 255.
framegen::Bytes Beacon(int i) {
  framegen::InfoField info{};
  info[7] = static_cast<std::uint8_t>(i);
  return framegen::BeaconFrame(info);
}

// An archive of a log with reception times (beacons 0 to 5, the last heard
// twice at the same time), one without (6 to 8) and a network export (9);
// the bodies the timed beacons must be posted as.
struct UploadArchive {
  // Stands before db and outbox because their initialisers call dir.File, and members are
  // initialised in the order they are declared.
  TempDir dir;
  std::string db = dir.File("archive.sqlite");
  std::string outbox = dir.File("outbox.sqlite");
  // A multiset, so that a body posted twice makes the comparison fail instead of merging with the
  // first.
  std::multiset<std::string> bodies;

  UploadArchive() {
    framegen::Bytes timed, untimed;
    for (int i = 0; i < 7; ++i) {
      // Passes 5 and 6 both give beacon 5 at FirstMs + 50,615 ms: the log holds seven timed frames
      // but only six different receptions.
      const int beacon = std::min(i, 5);
      const std::int64_t ms = FirstMs + beacon * 10'123;
      AppendTimestampFrame(timed, ms);
      framegen::Append(timed, framegen::KissWrap(Beacon(beacon)));
      const framegen::Bytes frame = Beacon(beacon);
      // The repeated reception adds no body, as it must be posted once. The first byte of the
      // frame is not part of the posted data, so it is skipped here and in the hex of the export
      // below.
      if (i < 6) bodies.insert(network::SidsBody({frame.begin() + 1, frame.end()}, ms, TestStation()));
    }
    // No timestamp frame goes before these, which is what leaves them without a reception time.
    for (int i = 6; i < 9; ++i) framegen::Append(untimed, framegen::KissWrap(Beacon(i)));
    WriteFile(dir.File("timed.kss"), std::string(timed.begin(), timed.end()));
    WriteFile(dir.File("untimed.kss"), std::string(untimed.begin(), untimed.end()));
    const framegen::Bytes network = Beacon(9);
    std::string hex;
    for (std::size_t i = 1; i < network.size(); ++i) hex += network::UpperHex({&network[i], 1});
    WriteFile(dir.File("net.txt"), "2026-01-02 04:00:00|" + hex + "\n");
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor. After a failed setup the test body therefore still runs.
    EXPECT_EQ(Archive({"add", dir.File("timed.kss"), dir.File("untimed.kss")}).status, 0);
    EXPECT_EQ(Archive({"import-satnogs", dir.File("net.txt")}).status, 0);
  }

  Process Archive(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", db});
    return RunDecode(args, {}, QELTA_ARCHIVE_BINARY);
  }

  // Calls on one UploadArchive share the same outbox file, so a later run in a test starts from
  // what the earlier one left there.
  Process Upload(const std::string& url, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"upload",      "--to",  url,       "--callsign", "JA1ZZZ",   "--latitude", "35.68",
                                     "--longitude", "-0.13", "--norad", "12345",      "--outbox", outbox};
    args.insert(args.end(), more.begin(), more.end());
    return Archive(args);
  }
};

// Picks the posts by the status they were answered with, so that failed attempts do not mix with
// the accepted ones.
std::multiset<std::string> Taken(const SidsStandIn& server, int status) {
  std::multiset<std::string> bodies;
  for (const Post& post : server.Posts()) {
    if (post.status == status) bodies.insert(post.body);
  }
  return bodies;
}

// A dry run prints every request it would send and sends nothing; the
// upload sends each archived reception with a time once, and again sends
// nothing.
// "upload" as the value of an option is not the upload command.
TEST(Upload, IsStartedByItsCommandWordOnly) {
  const UploadArchive archive;
  WriteFile(archive.dir.File("more.kss"), "");
  const Process added = archive.Archive({"--station", "upload", "add", archive.dir.File("more.kss")});
  EXPECT_EQ(added.status, 0) << added.err;
  const Process logs = archive.Archive({"logs"});
  EXPECT_NE(logs.out.find("upload"), std::string::npos) << logs.out;
}

TEST(Upload, SendsWhatTheServerHasNotTakenOnce) {
  UploadArchive archive;
  SidsStandIn server;
  const Process dry = archive.Upload(server.Url(), {"--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  std::multiset<std::string> printed;
  // The step of 6 covers "POST " and the blank after the address, so at lands on the body, which
  // runs to the end of the line. Moving at past the match also lets the next search find the
  // following request.
  for (std::size_t at = 0; (at = dry.out.find("POST " + server.Url() + " ", at)) != std::string::npos;) {
    at += 6 + server.Url().size();
    printed.insert(dry.out.substr(at, dry.out.find('\n', at) - at));
  }
  EXPECT_EQ(printed, archive.bodies);
  // The three are beacons 6 to 8 of the untimed log; the one reception below is beacon 9 from the
  // export.
  EXPECT_NE(dry.out.find("3 beacons left out: their logs carry no reception times"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("1 receptions left out: they came from the network's exports"), std::string::npos);
  EXPECT_TRUE(server.Posts().empty());
  // A dry run must not even create the outbox, or it could affect the real upload that follows.
  EXPECT_FALSE(std::filesystem::exists(archive.outbox));

  const Process upload = archive.Upload(server.Url());
  EXPECT_EQ(upload.status, 0) << upload.err;
  EXPECT_NE(upload.out.find("forwarded 6, waiting 0\n"), std::string::npos) << upload.out;
  EXPECT_EQ(Taken(server, 201), archive.bodies);

  const Process again = archive.Upload(server.Url());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("forwarded 0, waiting 0\n"), std::string::npos) << again.out;
  // Counts the posts of both runs together, so 6 means that the second run added none.
  EXPECT_EQ(server.Posts().size(), 6u);
  // With everything forwarded, a dry run has to take the outbox into account and print no request.
  const Process dryAgain = archive.Upload(server.Url(), {"--dry-run"});
  EXPECT_EQ(Occurrences(dryAgain.out, "POST "), 0u) << dryAgain.out;
}

TEST(Upload, ListsRefusalsAndNeverSendsThemAgain) {
  UploadArchive archive;
  SidsStandIn server;
  server.Behave("refuse duplicate frame");
  const Process upload = archive.Upload(server.Url());
  // A refusal is a final answer, so the run still succeeds; a server that fails gives status 1 in
  // the next test.
  EXPECT_EQ(upload.status, 0) << upload.err;
  EXPECT_EQ(Occurrences(upload.out, "refused by " + server.Url() + ": beacon received "), 6u) << upload.out;
  EXPECT_NE(upload.out.find("beacon received 2026-01-02T03:04:05.000Z: HTTP 400: duplicate frame\n"), std::string::npos)
      << upload.out;
  // The server would now take the beacons, so a count still at 6 shows that the refusals were
  // remembered, not that they were refused again.
  server.Behave("accept");
  const Process again = archive.Upload(server.Url());
  EXPECT_EQ(Occurrences(again.out, "refused by "), 6u) << again.out;
  EXPECT_EQ(server.Posts().size(), 6u);
}

// A server that keeps failing is left for a later run, which sends all.
// Asked to wait a day, it leaves the beacons for a later run at once.
TEST(Upload, LeavesALongPauseForALaterRun) {
  UploadArchive archive;
  SidsStandIn server;
  server.Behave("busy 86400");
  const Process slowDown = archive.Upload(server.Url());
  EXPECT_EQ(slowDown.status, 1);
  EXPECT_NE(slowDown.err.find("the server asks to wait 86400 s, more than 600 s; upload again later\n"),
            std::string::npos)
      << slowDown.err;
  EXPECT_NE(slowDown.out.find("forwarded 0, waiting 6\n"), std::string::npos) << slowDown.out;
}

// A server that keeps failing is left for a later run, which sends all.
TEST(Upload, LeavesTheBeaconsWaitingWhenTheServerKeepsFailing) {
  UploadArchive archive;
  SidsStandIn server;
  server.Behave("fail");
  const Process upload = archive.Upload(server.Url());
  EXPECT_EQ(upload.status, 1);
  EXPECT_NE(upload.out.find("forwarded 0, waiting 6\n"), std::string::npos) << upload.out;
  EXPECT_NE(upload.err.find("forwarding to " + server.Url() + ": HTTP 500"), std::string::npos) << upload.err;

  server.Behave("accept");
  const Process later = archive.Upload(server.Url());
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(Taken(server, 201), archive.bodies);
}

// Two uploads at once on one outbox (or an upload beside a live pass):
// each finishes once nothing waits, whichever of them sent it, and every
// beacon is taken once.
TEST(Upload, TwoUploadsOnOneOutboxBothFinish) {
  UploadArchive archive;
  framegen::Bytes log;
  for (int i = 0; i < 400; ++i) {
    AppendTimestampFrame(log, FirstMs + 3'600'000 + i * 1'000);
    framegen::InfoField info{};
    info[6] = static_cast<std::uint8_t>(i >> 8);
    info[7] = static_cast<std::uint8_t>(i);
    info[10] = 1;  // none of the archive's other beacons
    framegen::Append(log, framegen::KissWrap(framegen::BeaconFrame(info)));
  }
  WriteFile(archive.dir.File("many.kss"), std::string(log.begin(), log.end()));
  ASSERT_EQ(archive.Archive({"add", archive.dir.File("many.kss")}).status, 0);
  SidsStandIn server;
  const std::vector<std::string> args = {"60",       QELTA_ARCHIVE_BINARY, "--db",       archive.db, "upload",
                                         "--to",     server.Url(),         "--callsign", "JA1ZZZ",   "--latitude",
                                         "35.68",    "--longitude",        "-0.13",      "--norad",  "12345",
                                         "--outbox", archive.outbox};
  Process runs[2];
  std::thread other([&] { runs[1] = RunDecode(args, {}, "/usr/bin/timeout"); });
  runs[0] = RunDecode(args, {}, "/usr/bin/timeout");
  other.join();
  for (const Process& run : runs) EXPECT_EQ(run.status, 0) << "124: still waiting after 60 s\n" << run.err;
  const std::multiset<std::string> taken = Taken(server, 201);
  EXPECT_EQ(taken.size(), 406u);
  EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()).size(), taken.size()) << "a beacon taken twice";
}

}  // namespace
}  // namespace qelta::testing

namespace qelta::testing {
namespace {

// Over HTTPS a server whose certificate authority is unknown gets nothing
// until --ca-file names it.
TEST(Upload, TrustsAnOwnServersAuthorityOnlyWhenGiven) {
  UploadArchive archive;
  // Declared before the server, which is given a pointer to it, so that it is destroyed after the
  // server.
  TestCertificates certificates;
  ASSERT_TRUE(MakeTestCertificates(archive.dir.Path().string(), certificates)) << "openssl failed";
  SidsStandIn server(&certificates);
  const Process unverified = archive.Upload(server.Url());
  EXPECT_EQ(unverified.status, 1);
  EXPECT_NE(unverified.out.find("forwarded 0, waiting 6\n"), std::string::npos) << unverified.out;
  EXPECT_TRUE(server.Posts().empty());
  const Process verified = archive.Upload(server.Url(), {"--ca-file", certificates.authority});
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_EQ(Taken(server, 201), archive.bodies);
  // Nothing is waiting by now, yet an authority file that cannot be read must still end the run
  // with an error.
  const Process missing = archive.Upload(server.Url(), {"--ca-file", archive.dir.File("none.pem")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read certificate authority " + archive.dir.File("none.pem")), std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace qelta::testing
