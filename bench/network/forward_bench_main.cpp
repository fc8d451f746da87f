// Forwarding to the network's database, measured against its stand-in on
// the loopback interface (a Python http.server, which answers every post
// 201 over kept-alive connections):
//   burst    FRAMES frames from a TNC at once, with and without --forward:
//            the time until the CSV holds every line (the ratio is what
//            counts: forwarding must not slow reception), and the CPU each
//            thread of qelta-decode and the stand-in used meanwhile. The
//            stand-in runs at niceness 19 here, as a server on another
//            machine would take nothing from the station's cores.
//   upload   BEACONS archived beacons forwarded by qelta-archive upload to
//            a stand-in at normal priority: time and requests per second
// Usage: qelta-bench-forward [FRAMES [BEACONS]] (default 100000 100000;
// BEACONS 0 leaves the upload out). QELTA_BENCH_DECODE=PATH measures the
// burst with another qelta-decode (an earlier build) instead.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "child_process.h"
#include "cpu_time.h"
#include "frame_builder.h"
#include "growing_file.h"
#include "ingest/timestamp_frame.h"
#include "log_generator.h"
#include "loopback_tnc.h"
#include "sids_stand_in.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace qelta::bench;

constexpr double LongestWaitSeconds = 120;
constexpr int Runs = 5;
// The stand-in is Python: at this niceness it takes only the CPU that
// qelta-decode leaves, so the burst measures QELTA and not the stand-in.
constexpr int StandInNiceness = 19;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The qelta-decode measured: the one built with the benchmark, or another
// named by QELTA_BENCH_DECODE (an earlier build, to compare with).
const char* DecodeProgram() {
  const char* other = std::getenv("QELTA_BENCH_DECODE");
  return other != nullptr && *other != '\0' ? other : QELTA_DECODE_BINARY;
}

const std::vector<std::string> Station = {"--callsign",  "JA1ZZZ", "--latitude", "35.68",
                                          "--longitude", "139.76", "--norad",    "12345"};

struct BurstResult {
  double seconds = -1;             // until the CSV held every line; -1 when it did not
  std::vector<ThreadCpu> threads;  // qelta-decode's CPU per thread meanwhile
  double standInCpu = 0;           // the stand-in's CPU meanwhile
};

// The burst through KISS TCP until the CSV holds every line; forward: the
// stand-in's URL, or empty.
BurstResult Burst(const std::vector<std::uint8_t>& log, std::uintmax_t csvSize, const std::string& folder,
                  const std::string& forward, pid_t standIn) {
  std::filesystem::create_directories(folder);
  LoopbackTnc tnc;
  std::vector<std::string> args = {"--listen", "127.0.0.1:" + std::to_string(tnc.Port()), "--record", folder};
  if (!forward.empty()) {
    args.insert(args.end(), {"--forward", forward, "--outbox", folder + "/outbox.sqlite"});
    args.insert(args.end(), Station.begin(), Station.end());
  }
  const pid_t pid = StartQuiet(DecodeProgram(), args);
  BurstResult result;
  if (!tnc.Accept()) return Stop(pid), result;
  ::usleep(300'000);
  const std::string csv = CsvIn(folder);
  const std::vector<ThreadCpu> before = ThreadsCpu(pid);
  const double standInBefore = ProcessCpuSeconds(standIn);
  const auto start = Clock::now();
  tnc.Send(log);
  const bool whole = WaitForSize(csv, csvSize, LongestWaitSeconds);
  const double seconds = SecondsSince(start);
  result.threads = CpuBetween(before, ThreadsCpu(pid));
  result.standInCpu = ProcessCpuSeconds(standIn) - standInBefore;
  Stop(pid);
  if (whole) result.seconds = seconds;
  return result;
}

// "name CPU/waited, ..." for the threads that ran, then the stand-in's CPU.
std::string CpuText(const BurstResult& burst) {
  std::string text;
  char part[80];
  for (const ThreadCpu& thread : burst.threads) {
    if (thread.seconds < 0.0005) continue;
    std::snprintf(part, sizeof part, "%s %.3f/%.3f, ", thread.name.c_str(), thread.seconds, thread.waited);
    text += part;
  }
  std::snprintf(part, sizeof part, "stand-in %.2f", burst.standInCpu);
  return text + part;
}

// A log of beacons, each after a timestamp frame, one a second.
std::vector<std::uint8_t> TimedLog(std::uint64_t beacons) {
  std::vector<std::uint8_t> log;
  for (std::uint64_t i = 0; i < beacons; ++i) {
    qelta::AppendTimestampFrame(log, 1'767'323'045'000 + static_cast<std::int64_t>(i) * 1000);
    qelta::framegen::InfoField info{};
    for (int b = 0; b < 4; ++b) info[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(i >> (8 * b));
    qelta::framegen::Append(log, qelta::framegen::KissWrap(qelta::framegen::BeaconFrame(info)));
  }
  return log;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t frames = argc > 1 ? std::stoull(argv[1]) : 100000;
  const std::uint64_t archived = argc > 2 ? std::stoull(argv[2]) : 100000;
  const BenchFolder work("qelta-bench-forward");

  // The CSV size a complete burst gives, from the batch command.
  std::vector<std::uint8_t> log;
  qelta::genlog::GenerateLog({frames / 2, 1.0, 7, false}, [&](std::span<const std::uint8_t> chunk) {
    log.insert(log.end(), chunk.begin(), chunk.end());
  });
  const std::string logPath = work.File("burst.kss");
  std::ofstream(logPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  WaitFor(StartQuiet(DecodeProgram(), {logPath}));
  const std::uintmax_t csvSize = SizeOf(work.File("burst.csv"));

  qelta::testing::SidsStandIn server(nullptr, StandInNiceness);
  BurstResult plain, forwarding;
  for (int run = 0; run < Runs; ++run) {
    const BurstResult without = Burst(log, csvSize, work.File("plain" + std::to_string(run)), "", server.Pid());
    const BurstResult with =
        Burst(log, csvSize, work.File("forward" + std::to_string(run)), server.Url(), server.Pid());
    if (without.seconds < 0 || with.seconds < 0) return std::fprintf(stderr, "the CSV did not grow to its size\n"), 1;
    if (run == 0 || without.seconds < plain.seconds) plain = without;
    if (run == 0 || with.seconds < forwarding.seconds) forwarding = with;
  }
  std::printf(
      "burst of %llu frames from the TNC (best of %d): CSV complete in %.3f s without forwarding, %.3f s with"
      " --forward, ratio %.2f\n",
      static_cast<unsigned long long>(frames), Runs, plain.seconds, forwarding.seconds,
      forwarding.seconds / plain.seconds);
  std::printf("  seconds on a core/waiting for one, per thread, without forwarding: %s\n", CpuText(plain).c_str());
  std::printf("  seconds on a core/waiting for one, per thread, with --forward:     %s\n", CpuText(forwarding).c_str());
  if (archived == 0) return 0;

  const std::vector<std::uint8_t> timed = TimedLog(archived);
  const std::string timedPath = work.File("timed.kss");
  std::ofstream(timedPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(timed.data()), static_cast<std::streamsize>(timed.size()));
  const std::string db = work.File("archive.sqlite");
  if (WaitFor(StartQuiet(QELTA_ARCHIVE_BINARY, {"--db", db, "add", timedPath})) != 0) {
    return std::fprintf(stderr, "qelta-archive add failed\n"), 1;
  }
  const qelta::testing::SidsStandIn uploadServer;
  std::vector<std::string> upload = {
      "--db", db, "upload", "--to", uploadServer.Url(), "--outbox", work.File("outbox.sqlite")};
  upload.insert(upload.end(), Station.begin(), Station.end());
  const auto start = Clock::now();
  const int status = WaitFor(StartQuiet(QELTA_ARCHIVE_BINARY, upload));
  const double seconds = SecondsSince(start);
  const std::size_t posts = uploadServer.Posts().size();
  std::printf("upload of %llu archived beacons (%zu posts taken, exit %d): %.2f s, %.0f requests/s\n",
              static_cast<unsigned long long>(archived), posts, status, seconds, static_cast<double>(posts) / seconds);
  return 0;
}
