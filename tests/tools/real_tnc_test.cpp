// Dire Wolf as the real TNC: a pass put on the air by the modulator comes
// back over its KISS port frame for frame, and the loader finds the planted
// beacons in what it sends.

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "afsk_modulator.h"
#include "decoded_bytes.h"
#include "direwolf_tnc.h"
#include "generated_log.h"
#include "ingest/log_loader.h"
#include "kiss_client.h"
#include "kiss_log_frames.h"

namespace qelta::testing {
namespace {

using namespace std::chrono_literals;
using framegen::Bytes;

// Chosen so that the planted beacons' telemetry holds both bytes that KISS
// must escape.
constexpr genlog::GenOptions PlantedPass{.beacons = 6, .othersRatio = 1.0, .seed = 40};

bool Holds(const Bytes& frame, std::uint8_t byte) { return std::find(frame.begin(), frame.end(), byte) != frame.end(); }

// What a KISS TNC sends for the frames: each behind command byte 0 (data,
// port 0), escaped, between FENDs.
Bytes AsKiss(const std::vector<Bytes>& frames) {
  Bytes out;
  for (const Bytes& f : frames) {
    Bytes withCommand{KissDataPort0};
    framegen::Append(withCommand, f);
    framegen::Append(out, framegen::KissWrap(withCommand));
  }
  return out;
}

bool Gone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

TEST(RealTnc, DeliversThePlantedFramesAndTheirBeacons) {
  const genlog::GeneratedLog planted = genlog::Generate(PlantedPass);
  const afsk::LogFrames onAir = afsk::KissDataFrames(planted.bytes);
  std::size_t beaconsWithC0 = 0, beaconsWithDb = 0;
  for (const Bytes& f : onAir.frames) {
    if (f.size() != BeaconLength - 1) continue;
    beaconsWithC0 += Holds(f, Fend);
    beaconsWithDb += Holds(f, Fesc);
  }
  ASSERT_GT(beaconsWithC0, 0u);
  ASSERT_GT(beaconsWithDb, 0u);

  DireWolfTnc tnc;
  KissClient client(tnc.KissPort());
  ASSERT_TRUE(tnc.WaitForClients(1, 5s)) << tnc.Output();
  tnc.Feed(afsk::ModulateFrames(onAir.frames));
  const Bytes received = client.ReadFrames(onAir.frames.size(), 20s);
  tnc.Stop();

  EXPECT_TRUE(received == AsKiss(onAir.frames))
      << CountKissFrames(received) << " frames of " << onAir.frames.size() << " came back; direwolf said:\n"
      << tnc.Output();

  const Decoded want = Decode(planted.bytes), got = Decode(received);
  EXPECT_EQ(got.report.beacons, planted.tally.beacons);
  EXPECT_EQ(got.report.Rejected(), planted.tally.otherStations);
  ASSERT_EQ(got.records.size(), want.records.size());
  for (std::size_t i = 0; i < want.records.size(); ++i)
    EXPECT_EQ(got.records[i].Value, want.records[i].Value) << "beacon " << i;
}

// However a test leaves it, the TNC does not outlive it.
TEST(RealTnc, NoProcessIsLeftBehind) {
  enum class Ending { Stop, EndOfInput, Destructor };
  for (const Ending ending : {Ending::Stop, Ending::EndOfInput, Ending::Destructor}) {
    pid_t pid = -1;
    {
      DireWolfTnc tnc;
      pid = tnc.Pid();
      ASSERT_FALSE(Gone(pid));
      if (ending == Ending::Stop) tnc.Stop();
      if (ending == Ending::EndOfInput) {
        tnc.CloseInput();
        for (int i = 0; i < 500 && tnc.Running(); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(tnc.Running());
      }
      if (ending != Ending::Destructor) {
        EXPECT_TRUE(Gone(pid)) << static_cast<int>(ending);
      }
    }
    EXPECT_TRUE(Gone(pid)) << static_cast<int>(ending);
  }
}

// A TNC that dies mid-pass is a failure the test reports, not the end of
// the test program.
TEST(RealTnc, FeedingATncThatHasDiedIsAnError) {
  DireWolfTnc tnc;
  ASSERT_EQ(::kill(tnc.Pid(), SIGKILL), 0);
  for (int i = 0; i < 500 && tnc.Running(); ++i) std::this_thread::sleep_for(10ms);
  const std::vector<std::uint8_t> audio(1 << 20, 0);
  EXPECT_THROW(tnc.Feed(audio), std::runtime_error);
}

TEST(RealTnc, MissingProgramIsNamed) {
  try {
    DireWolfTnc tnc({.program = "qelta-no-such-direwolf"});
    FAIL() << "started a program that does not exist";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "qelta-no-such-direwolf is not installed: the tests need Dire Wolf (Debian package direwolf, which "
              "scripts/test.sh installs)");
  }
}

}  // namespace
}  // namespace qelta::testing
