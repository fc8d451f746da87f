// qelta-decode --listen and --follow as users run them: a real process, a
// TNC played by a KISS server on the loopback interface, signals to end.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/decode/decode_command.h"
#include "decode_process.h"
#include "decoded_bytes.h"
#include "file_size_limit.h"
#include "frame_builder.h"
#include "ingest/kiss_framer.h"
#include "ingest/timestamp_frame.h"
#include "kiss_server.h"
#include "live_checks.h"
#include "temp_dir.h"

namespace qelta::testing {
namespace {

using framegen::Bytes;

const std::size_t OddPieces[] = {1, 7, 2, 64, 3, 500, 13, 1};

// The TNC is not there at start, then sends in odd pieces, drops the
// connection twice in the middle of a frame, goes away, comes back with
// garbage: every complete frame is recorded once, byte for byte, each after
// its timestamp; every beacon decoded once; the CSV is the batch CSV of the
// recorded log.
TEST(LiveCommand, ListenRecordsEveryCompleteFrameOnce) {
  TempDir dir;
  KissServer tnc;
  const std::string source = "127.0.0.1:" + std::to_string(tnc.Port());
  RunningDecode decode({"--listen", source, "--record", dir.Path().string(), "--utc"});
  ASSERT_TRUE(decode.WaitForErr("waiting for the TNC at " + source + ": connection refused\n"));

  const auto frames = TncFrames(90);
  const std::size_t cutA = 30, cutB = 61;  // these two are cut off by drops
  const Bytes& a = frames[cutA];
  const Bytes& b = frames[cutB];
  tnc.Listen();
  ASSERT_TRUE(tnc.Accept());
  Bytes first = Joined(frames, 0, cutA);
  first.insert(first.end(), a.begin(), a.begin() + 40);
  tnc.Send(first, OddPieces);
  tnc.Drop();
  tnc.Close();  // gone for a while: refused
  ASSERT_TRUE(decode.WaitForErr("connection closed by the TNC\n"));
  ASSERT_TRUE(decode.WaitForErr("connection refused\n", 2));
  tnc.Listen();
  ASSERT_TRUE(tnc.Accept());
  Bytes second = {0x41, 0x54, Fesc, 0x0D};  // garbage, then the rest of the cut frame
  second.insert(second.end(), a.begin() + 40, a.end());
  framegen::Append(second, Joined(frames, cutA + 1, cutB));
  second.insert(second.end(), b.begin(), b.begin() + 3);
  tnc.Send(second, OddPieces);
  tnc.Drop();
  ASSERT_TRUE(tnc.Accept());
  Bytes third(b.begin() + 3, b.end());
  framegen::Append(third, Joined(frames, cutB + 1, frames.size()));
  tnc.Send(third, OddPieces);
  const std::size_t beacons = 60;  // one of them cut off
  ASSERT_TRUE(decode.WaitForOut("beacon " + std::to_string(beacons - 1) + ":"));
  EXPECT_TRUE(tnc.ReceivedNothing());
  const Process run = decode.Stop(SIGTERM);
  EXPECT_EQ(run.status, 0) << run.err;

  Bytes expected = Joined(frames, 0, cutA);
  framegen::Append(expected, Joined(frames, cutA + 1, cutB));
  framegen::Append(expected, Joined(frames, cutB + 1, frames.size()));
  const std::string log = RecordedLog(dir.Path());
  Bytes recorded;
  std::size_t timestamps = 0;
  ASSERT_TRUE(WithoutTimestamps(log, recorded, timestamps));
  EXPECT_EQ(recorded, expected);
  EXPECT_EQ(timestamps, frames.size() - 2);
  EXPECT_EQ(Occurrences(run.out, "beacon "), beacons - 1);
  const std::string csv = ReadFile(dir.File(std::filesystem::path(log).stem().string() + ".csv"));
  EXPECT_EQ(csv, BatchCsv(log));
  EXPECT_EQ(Occurrences(run.err, "waiting for the TNC at " + source + ": connection refused"), 2u);
  EXPECT_EQ(Occurrences(run.err, "connected to " + source), 3u);
  EXPECT_NE(
      run.out.find(
          "90 frames read, 59 beacons decoded, 31 rejected (29 another station, 2 cut short by a lost connection)"),
      std::string::npos)
      << run.out;
}

// A TNC that never answers, or answers and stays silent: no empty log and
// CSV are left in the record folder, and the summary says so.
TEST(LiveCommand, APassThatHeardNothingLeavesNoFiles) {
  for (const bool answers : {false, true}) {
    SCOPED_TRACE(answers);
    TempDir dir;
    KissServer tnc;
    if (answers) tnc.Listen();
    const std::string source = "127.0.0.1:" + std::to_string(tnc.Port());
    RunningDecode decode({"--listen", source, "--record", dir.Path().string()});
    if (answers) {
      ASSERT_TRUE(tnc.Accept());
      ASSERT_TRUE(decode.WaitForErr("connected to " + source));
    } else {
      ASSERT_TRUE(decode.WaitForErr("waiting for the TNC at " + source + ": connection refused\n"));
    }
    const Process run = decode.Stop(SIGTERM);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Listing(dir.Path()), "");
    EXPECT_NE(run.out.find(": 0 frames read, 0 beacons decoded, 0 rejected; nothing recorded\n"), std::string::npos)
        << run.out;
  }
}

// SIGTERM while frames pour in: the log holds whole frames only, the CSV
// all of their beacons, and the exit is a clean one; stopped before the
// first frame, it leaves no files.
TEST(LiveCommand, SigtermAtAnyMomentLeavesWholeFramesAndACompleteCsv) {
  const auto frames = TncFrames(3000);
  const Bytes stream = Joined(frames, 0, frames.size());
  for (const int afterMs : {0, 30, 90, 250}) {
    TempDir dir;
    KissServer tnc;
    tnc.Listen();
    RunningDecode decode({"--listen", "127.0.0.1:" + std::to_string(tnc.Port()), "--record", dir.Path().string()});
    ASSERT_TRUE(tnc.Accept());
    const std::size_t pieces[] = {97};
    std::thread sender([&] {
      try {
        tnc.Send(stream, pieces);
      } catch (const std::exception&) {
        // the command ended while the TNC was sending
      }
    });
    ::usleep(static_cast<useconds_t>(afterMs * 1000));
    const Process run = decode.Stop(SIGTERM);
    sender.join();  // the command's end has reset the connection
    tnc.Drop();
    EXPECT_EQ(run.status, 0) << afterMs << run.err;
    const std::string log = RecordedLog(dir.Path());
    if (log.empty()) {  // stopped before the first frame was in: nothing is kept
      EXPECT_EQ(Listing(dir.Path()), "") << afterMs;
      EXPECT_NE(run.out.find("; nothing recorded\n"), std::string::npos) << afterMs << run.out;
      continue;
    }
    Bytes recorded;
    std::size_t timestamps = 0;
    ASSERT_TRUE(WithoutTimestamps(log, recorded, timestamps)) << afterMs;
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(recorded.size())), recorded);
    const std::string csv = ReadFile(dir.File(std::filesystem::path(log).stem().string() + ".csv"));
    EXPECT_EQ(csv, BatchCsv(log, false)) << afterMs;
  }
}

// What cannot be waited out ends the command with status 1 (2 for a source
// it cannot make sense of), before anything is recorded.
TEST(LiveCommand, WhatCannotBeWaitedOutEndsWithAnError) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("read-only"));
  std::filesystem::permissions(dir.File("read-only"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--listen", "127.0.0.1:9", "--record", dir.File("read-only")},
       1,
       "qelta-decode: cannot record in folder '" + dir.File("read-only") + "': Permission denied\n"},
      {{"--listen", "127.0.0.1:9", "--record", dir.File("missing")},
       1,
       "qelta-decode: cannot record in folder '" + dir.File("missing") + "': No such file or directory\n"},
      {{"--listen", dir.File("ttyNONE") + "@9600"}, 1, "qelta-decode: no device '" + dir.File("ttyNONE") + "'\n"},
      {{"--follow", dir.File("none.kss")},
       1,
       "qelta-decode: cannot open log '" + dir.File("none.kss") + "': No such file or directory\n"},
      {{"--listen", "localhost"}, 2, "qelta-decode: bad source 'localhost'"},
  };
  ProcessOptions options;
  options.dropRootAccess = true;
  for (const auto& c : cases) {
    const Process run = RunDecode(c.args, options);
    if (run.status == CannotDropRootAccess) GTEST_SKIP() << "cannot drop root's access rights here";
    EXPECT_EQ(run.status, c.status) << c.args[1];
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.args[1];
  }
  EXPECT_EQ(Listing(dir.Path()), "read-only ");
}

// The disk fills while recording: status 1, and the log and CSV written so
// far are whole.
TEST(LiveCommand, AFullDiskEndsRecordingWithWholeFrames) {
  TempDir dir;
  KissServer tnc;
  tnc.Listen();
  const auto frames = TncFrames(600);
  std::unique_ptr<RunningDecode> decode;
  WithFileSizeLimit(20'000, [&] {
    decode = std::make_unique<RunningDecode>(std::vector<std::string>{
        "--listen", "127.0.0.1:" + std::to_string(tnc.Port()), "--record", dir.Path().string()});
  });
  ASSERT_TRUE(tnc.Accept());
  const std::size_t pieces[] = {211};
  try {
    tnc.Send(Joined(frames, 0, frames.size()), pieces);
  } catch (const std::exception&) {
    // the command gave up while the TNC was sending
  }
  const Process run = decode->Wait();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  const std::string log = RecordedLog(dir.Path());
  Bytes recorded;
  std::size_t timestamps = 0;
  ASSERT_TRUE(WithoutTimestamps(log, recorded, timestamps));
  EXPECT_GT(timestamps, 50u);
  const std::string csv = ReadFile(dir.File(std::filesystem::path(log).stem().string() + ".csv"));
  EXPECT_EQ(csv.back(), '\n');
}

// A serial TNC, played by a pseudo-terminal: frames in, beacons out, and
// not one byte sent back to the TNC.
TEST(LiveCommand, ListensToASerialLineWithoutSendingAnything) {
  int tnc = -1, line = -1;
  char name[256];
  ASSERT_EQ(::openpty(&tnc, &line, name, nullptr, nullptr), 0);
  termios raw{};
  ::tcgetattr(line, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(line, TCSANOW, &raw);
  TempDir dir;
  RunningDecode decode({"--listen", std::string(name) + "@1200", "--record", dir.Path().string()});
  ASSERT_TRUE(decode.WaitForErr("connected to " + std::string(name) + "@1200\n"));
  const auto frames = TncFrames(5);  // 3 beacons
  const Bytes bytes = Joined(frames, 0, frames.size());
  ASSERT_EQ(::write(tnc, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ASSERT_TRUE(decode.WaitForOut("beacon 3:"));
  const Process run = decode.Stop(SIGTERM);
  EXPECT_EQ(run.status, 0) << run.err;
  ::fcntl(tnc, F_SETFL, O_NONBLOCK);
  std::uint8_t sent = 0;
  EXPECT_LE(::read(tnc, &sent, 1), 0);  // nothing came back
  ::close(line);
  ::close(tnc);
  const std::string log = RecordedLog(dir.Path());
  Bytes recorded;
  std::size_t timestamps = 0;
  ASSERT_TRUE(WithoutTimestamps(log, recorded, timestamps));
  EXPECT_EQ(recorded, bytes);
}

// A log another program writes: what is there, what is appended, and a new
// start when it is cut back or replaced.
TEST(LiveCommand, FollowDecodesWhatIsAppendedAndStartsOverWhenTheLogShrinks) {
  TempDir dir;
  const std::string path = dir.File("pass.kss");
  const auto frames = TncFrames(12);  // 8 beacons
  auto write = [&](std::size_t from, std::size_t to, std::ios::openmode mode) {
    const Bytes bytes = Joined(frames, from, to);
    std::ofstream(path, std::ios::binary | mode)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(0, 3, std::ios::trunc);  // 2 beacons
  RunningDecode decode({"--follow", path, "--utc"});
  ASSERT_TRUE(decode.WaitForOut("beacon 2:"));
  write(3, 12, std::ios::app);
  ASSERT_TRUE(decode.WaitForOut("beacon 8:"));
  EXPECT_EQ(ReadFile(dir.File("pass.csv")), BatchCsv(path));
  write(0, 1, std::ios::trunc);
  ASSERT_TRUE(decode.WaitForErr("'" + path + "' shrank; starting over from its beginning\n"));
  ASSERT_TRUE(decode.WaitForOut("beacon 1: satellite time 0d 00:00:00, received at an unknown time\n", 2));
  write(0, 3, std::ios::trunc);
  std::filesystem::rename(path, dir.File("old.kss"));
  write(0, 3, std::ios::trunc);
  ASSERT_TRUE(decode.WaitForErr("'" + path + "' was replaced; starting over on the new file\n"));
  const Process run = decode.Stop(SIGINT);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir.File("pass.csv")), BatchCsv(path));
}

}  // namespace
}  // namespace qelta::testing
