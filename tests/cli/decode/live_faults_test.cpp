// The live sources lose nothing: a follower beside the recorder of the same
// log, a followed log rewritten in place, a TNC that comes back, a disk
// that fills in the middle of a read. Each run is checked against what the
// TNC sent (or what the followed log finally holds): the log byte for
// byte, the CSV as the batch command makes it from the log, and the beacons
// told and counted.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

#include "decode_process.h"
#include "export/csv_writer.h"
#include "file_size_limit.h"
#include "kiss_server.h"
#include "live_checks.h"

namespace qelta::testing {
namespace {

using framegen::Bytes;
using namespace std::chrono_literals;

// What a run left, to check against what was sent.
struct Outcome {
  TempDir dir;                  // where the run wrote
  Bytes sent;                   // the frames the TNC sent, or the followed log's last content
  std::string log;              // the recorded or followed log
  bool recorded = true;         // the log has a timestamp frame before each frame
  bool utc = false;             // the CSV has the reception column
  Process run;                  // the run that wrote the CSV (the recorder)
  std::size_t beacons = 0;      // in sent
  std::size_t beaconLines = 0;  // told by the run, one line each

  void Set(Bytes sentBytes, std::string logPath, Process process, std::size_t inSent, std::size_t told) {
    sent = std::move(sentBytes);
    log = std::move(logPath);
    run = std::move(process);
    beacons = inSent;
    beaconLines = told;
  }
};

std::size_t BeaconsIn(std::size_t from, std::size_t to) {
  std::size_t n = 0;
  for (std::size_t i = from; i < to; ++i) n += i % 3 != 1;  // as TncFrames makes them
  return n;
}

std::string CsvOf(const std::string& log) {
  const std::filesystem::path path(log);
  return (path.parent_path() / (path.stem().string() + ".csv")).string();
}

std::string Source(const KissServer& tnc) { return "127.0.0.1:" + std::to_string(tnc.Port()); }

void Send(KissServer& tnc, const Bytes& bytes) {
  const std::size_t pieces[] = {61, 5, 300};
  tnc.Send(bytes, pieces);
}

// A second QELTA follows the log the first records: it shows every beacon,
// says once that it leaves the CSV alone, and the recorder's CSV stays
// exact. A batch load of the log meanwhile refuses to replace that CSV.
void FollowerBesideRecorder(Outcome& outcome) {
  const TempDir& dir = outcome.dir;
  KissServer tnc;
  tnc.Listen();
  RunningDecode recorder({"--listen", Source(tnc), "--record", dir.Path().string(), "--utc"});
  ASSERT_TRUE(tnc.Accept());
  const auto frames = TncFrames(45);
  Send(tnc, Joined(frames, 0, 15));
  ASSERT_TRUE(recorder.WaitForOut("beacon 10:"));
  const std::string log = RecordedLog(dir.Path());
  RunningDecode follower({"--follow", log, "--utc"});
  ASSERT_TRUE(follower.WaitForOut("beacon 10:"));
  Send(tnc, Joined(frames, 15, 45));
  ASSERT_TRUE(recorder.WaitForOut("beacon 30:"));
  ASSERT_TRUE(follower.WaitForOut("beacon 30:"));

  const Process batch = RunDecode({log});
  EXPECT_EQ(batch.status, 1);
  EXPECT_NE(batch.err.find("cannot replace '" + CsvOf(log) + "': another QELTA is writing it"), std::string::npos)
      << batch.err;

  const Process followed = follower.Stop(SIGINT);
  EXPECT_EQ(followed.status, 0) << followed.err;
  EXPECT_EQ(Occurrences(followed.err, "'" + CsvOf(log) + "' is being written by another QELTA"), 1u) << followed.err;
  EXPECT_EQ(Occurrences(followed.out, "beacon "), 30u);
  EXPECT_NE(followed.out.find("30 beacons decoded, 15 rejected (15 another station), 45 timestamps -> no CSV"),
            std::string::npos)
      << followed.out;
  outcome.Set(Joined(frames, 0, 45), log, recorder.Stop(SIGTERM), 30, 30);
  outcome.utc = true;
}

// `cp other.kss LOG` over a followed log, the new content longer than what
// was read: the follower notices, says so and decodes the new log from its
// beginning, the CSV with it. Written without truncating first, so that
// the file never looks cut back.
void LogRewrittenInPlace(Outcome& outcome) {
  const std::string path = outcome.dir.File("pass.kss");
  const auto frames = TncFrames(52);
  const Bytes first = Joined(frames, 0, 12);  // 8 beacons
  const Bytes second = Joined(frames, 12, 52);
  WriteFile(path, std::string(first.begin(), first.end()));
  RunningDecode follower({"--follow", path, "--utc"});
  ASSERT_TRUE(follower.WaitForOut("beacon 8:"));
  ASSERT_GT(second.size(), first.size());
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_EQ(::pwrite(fd, second.data(), second.size(), 0), static_cast<ssize_t>(second.size()));
  ::close(fd);
  const std::size_t beacons = BeaconsIn(12, 52);
  ASSERT_TRUE(follower.WaitForErr("'" + path + "' was rewritten; starting over from its beginning\n"));
  ASSERT_TRUE(follower.WaitForOut("beacon " + std::to_string(beacons) + ":"));
  outcome.Set(second, path, follower.Stop(SIGINT), beacons, 8 + beacons);
  outcome.recorded = false;
  outcome.utc = true;
}

// The TNC goes away (or is not there yet) for absentMs, then listens
// again and, as Dire Wolf does, hands its frames to the clients connected
// when it decodes them: the first a quarter of a second after it listens.
void TncBack(Outcome& outcome, int absentMs, bool thereAtFirst) {
  const TempDir& dir = outcome.dir;
  KissServer tnc;
  const auto frames = TncFrames(30);
  std::size_t sent = 0;
  if (thereAtFirst) tnc.Listen();
  RunningDecode decode({"--listen", Source(tnc), "--record", dir.Path().string()});
  if (thereAtFirst) {
    ASSERT_TRUE(tnc.Accept());
    sent = 12;
    Send(tnc, Joined(frames, 0, sent));
    ASSERT_TRUE(decode.WaitForOut("beacon " + std::to_string(BeaconsIn(0, sent)) + ":"));
    tnc.Drop();
    tnc.Close();
  }
  const auto gone = std::chrono::steady_clock::now();
  ASSERT_TRUE(decode.WaitForErr("connection refused\n"));
  std::this_thread::sleep_until(gone + std::chrono::milliseconds(absentMs));
  tnc.Listen();
  std::this_thread::sleep_for(250ms);
  ASSERT_TRUE(tnc.Accept(0)) << "not connected again within 250 ms of the TNC listening";
  Send(tnc, Joined(frames, sent, frames.size()));
  const std::size_t beacons = BeaconsIn(0, frames.size());
  ASSERT_TRUE(decode.WaitForOut("beacon " + std::to_string(beacons) + ":"));
  outcome.Set(Joined(frames, 0, frames.size()), RecordedLog(dir.Path()), decode.Stop(SIGTERM), beacons, beacons);
  // One line per change of state, however many attempts were made.
  const std::string waiting = "waiting for the TNC at " + Source(tnc) + ": ";
  EXPECT_EQ(Occurrences(outcome.run.err, waiting + "connection refused\n"), 1u) << outcome.run.err;
  EXPECT_EQ(Occurrences(outcome.run.err, waiting + "connection closed by the TNC\n"), thereAtFirst ? 1u : 0u);
  EXPECT_EQ(Occurrences(outcome.run.err, "connected to " + Source(tnc) + "\n"), thereAtFirst ? 2u : 1u)
      << outcome.run.err;
}

// The disk fills in the middle of a read that holds a beacon: that beacon
// is neither told nor counted, as it is in neither file, and Qt has
// nothing to say about the closed connection.
void DiskFullInARead(Outcome& outcome) {
  const TempDir& dir = outcome.dir;
  KissServer tnc;
  tnc.Listen();
  constexpr rlim_t Limit = 4096;
  std::unique_ptr<RunningDecode> decode;
  WithFileSizeLimit(Limit, [&] {
    decode = std::make_unique<RunningDecode>(
        std::vector<std::string>{"--listen", Source(tnc), "--record", dir.Path().string()});
  });
  ASSERT_TRUE(tnc.Accept());
  const auto frames = TncFrames(4);  // beacons 0, 2 and 3
  const Bytes kept = Joined(frames, 0, 3);
  Send(tnc, kept);
  ASSERT_TRUE(decode->WaitForOut("beacon 2:"));
  Bytes lost;
  for (int i = 0; i < 12; ++i) {
    framegen::Append(lost, framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", i}, Bytes(400, 0x41))));
  }
  framegen::Append(lost, frames[3]);
  ASSERT_GT(lost.size(), Limit);
  const std::size_t whole[] = {lost.size()};
  try {
    tnc.Send(lost, whole);
  } catch (const std::exception&) {
    // the command gave up while the TNC was sending
  }
  outcome.Set(kept, RecordedLog(dir.Path()), decode->Wait(), 2, 2);
  EXPECT_EQ(outcome.run.status, 1);
  EXPECT_NE(outcome.run.err.find("File too large"), std::string::npos) << outcome.run.err;
  EXPECT_EQ(outcome.run.err.find("device not open"), std::string::npos) << outcome.run.err;
  ASSERT_LT(ReadFile(CsvOf(outcome.log)).size() + 400, Limit);  // the log, not the CSV, was full
}

// A serial "device" that is no terminal can never be a TNC: refused at
// once, as a usage error, before anything is created.
TEST(LiveSerial, APathThatIsNoTerminalIsRefusedAtOnce) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("record"));
  std::filesystem::create_directory(dir.File("folder"));
  WriteFile(dir.File("pass.kss"), std::string(1, '\xC0'));
  for (const std::string& device : {dir.File("pass.kss"), std::string("/dev/null"), dir.File("folder")}) {
    RunningDecode decode({"--listen", device + "@9600", "--record", dir.File("record")});
    const std::string refusal = "qelta-decode: '" + device + "' is not a serial device\n";
    ASSERT_TRUE(decode.WaitForErr(refusal)) << device << ": " << decode.Err();  // not waited for
    const Process run = decode.Wait();
    EXPECT_EQ(run.status, 2) << device;
    EXPECT_EQ(run.err, refusal);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Listing(dir.File("record")), "");
}

// A record folder full from the start: the CSV's header, or the first
// frames, do not fit. Status 1, and no empty log or CSV is left behind.
TEST(LiveRecording, AFolderFullFromTheStartLeavesNothing) {
  struct Case {
    const char* what;
    rlim_t limit;
    std::size_t otherFrames;  // 400-byte frames of another station before the first beacon
  };
  // The limit holds for the command's standard error too: enough is left
  // for its message.
  const rlim_t header = CsvHeaderLine().size();
  ASSERT_GT(header, 300u);
  const Case cases[] = {{"not even the CSV's header", header - 1, 0},
                        {"the header, not the first read", header + 100, 12}};
  for (const Case& c : cases) {
    TempDir dir;
    KissServer tnc;
    tnc.Listen();
    std::unique_ptr<RunningDecode> decode;
    WithFileSizeLimit(c.limit, [&] {
      decode = std::make_unique<RunningDecode>(
          std::vector<std::string>{"--listen", Source(tnc), "--record", dir.Path().string()});
    });
    Bytes first;
    for (std::size_t i = 0; i < c.otherFrames; ++i) {
      framegen::Append(first, framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", 1}, Bytes(400, 0x41))));
    }
    framegen::Append(first, TncFrames(1)[0]);
    if (c.otherFrames > 0 && tnc.Accept()) {
      const std::size_t whole[] = {first.size()};
      try {
        tnc.Send(first, whole);
      } catch (const std::exception&) {
        // the command gave up while the TNC was sending
      }
    }
    const Process run = decode->Wait();
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << c.what << run.err;
    EXPECT_EQ(run.out.find("beacon 1:"), std::string::npos) << c.what;
    EXPECT_EQ(Listing(dir.Path()), "") << c.what;
  }
}

// A TNC that accepts and closes each connection at once: one line for each
// change, not two per attempt.
TEST(LiveTncState, ATncThatClosesAtOnceIsToldOncePerChange) {
  TempDir dir;
  KissServer tnc;
  tnc.Listen();
  RunningDecode decode({"--listen", Source(tnc), "--record", dir.Path().string()});
  int accepted = 0;
  for (const auto end = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < end;) {
    if (tnc.Accept(100)) ++accepted;
    tnc.Drop();
  }
  EXPECT_GE(accepted, 5);
  // Then it behaves: the connection that brings bytes is told again.
  ASSERT_TRUE(tnc.Accept());
  Send(tnc, TncFrames(1)[0]);
  ASSERT_TRUE(decode.WaitForOut("beacon 1:"));
  const Process run = decode.Stop(SIGTERM);
  const std::string connected = "qelta-decode: connected to " + Source(tnc) + "\n";
  const std::string closed = "qelta-decode: waiting for the TNC at " + Source(tnc) + ": connection closed by the TNC\n";
  const std::size_t recording = run.err.find('\n') + 1;  // "recording to ..."
  EXPECT_EQ(run.err.substr(recording), connected + closed + connected) << run.err;
}

struct Fault {
  const char* name;
  std::function<void(Outcome&)> run;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class LiveFault : public ::testing::TestWithParam<Fault> {};

TEST_P(LiveFault, LosesNothingTheTncSent) {
  Outcome outcome;
  GetParam().run(outcome);
  if (HasFatalFailure()) return;
  Bytes frames;
  if (outcome.recorded) {
    std::size_t timestamps = 0;
    ASSERT_TRUE(WithoutTimestamps(outcome.log, frames, timestamps));
  } else {
    const std::string text = ReadFile(outcome.log);
    frames.assign(text.begin(), text.end());
  }
  EXPECT_EQ(frames, outcome.sent);
  TempDir scratch;
  EXPECT_EQ(ReadFile(CsvOf(outcome.log)), BatchCsv(outcome.log, outcome.utc));
  EXPECT_EQ(Occurrences(outcome.run.out, "beacon "), outcome.beaconLines);
  EXPECT_NE(outcome.run.out.find(", " + std::to_string(outcome.beacons) + " beacons decoded, "), std::string::npos)
      << outcome.run.out;
}

INSTANTIATE_TEST_SUITE_P(Sources, LiveFault,
                         ::testing::Values(Fault{"FollowerBesideRecorder", FollowerBesideRecorder},
                                           Fault{"LogRewrittenInPlace", LogRewrittenInPlace},
                                           Fault{"TncBackAfter4s", [](Outcome& o) { TncBack(o, 4000, true); }},
                                           Fault{"TncStarted12sLate", [](Outcome& o) { TncBack(o, 12'000, false); }},
                                           Fault{"DiskFullInARead", DiskFullInARead}),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelta::testing
