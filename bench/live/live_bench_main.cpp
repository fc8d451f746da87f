// qelta-decode --listen as a ground station runs it, measured against a
// TNC played by a KISS server on the loopback interface:
//   latency   from the send of a beacon to its line in the CSV file
//   burst     100,000 frames sent at once, against the batch command on a
//             file of the same frames (the ratio is what counts)
//   idle      CPU used while connected and nothing arrives
// Usage: qelta-bench-live [FRAMES] (default 100000).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "child_process.h"
#include "cpu_time.h"
#include "frame_builder.h"
#include "growing_file.h"
#include "log_generator.h"
#include "loopback_tnc.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace qelta::bench;

constexpr double LongestWaitSeconds = 60;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

pid_t StartDecode(const std::vector<std::string>& args) { return StartQuiet(QELTA_DECODE_BINARY, args); }

std::vector<std::uint8_t> Generated(std::uint64_t beacons, std::uint64_t seed) {
  std::vector<std::uint8_t> bytes;
  qelta::genlog::GenerateLog({beacons, 1.0, seed, false}, [&](std::span<const std::uint8_t> chunk) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  });
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t frames = argc > 1 ? std::stoull(argv[1]) : 100000;
  const BenchFolder work("qelta-bench-live");
  std::filesystem::create_directory(work.File("latency"));

  // Latency and idle CPU: one connection, beacons one at a time.
  {
    LoopbackTnc tnc;
    const pid_t pid =
        StartDecode({"--listen", "127.0.0.1:" + std::to_string(tnc.Port()), "--record", work.File("latency")});
    if (!tnc.Accept()) return std::fprintf(stderr, "qelta-decode did not connect\n"), 1;
    ::usleep(300'000);
    const double cpuBefore = ProcessCpuSeconds(pid);
    const auto idleStart = Clock::now();
    ::sleep(5);
    const double idle = (ProcessCpuSeconds(pid) - cpuBefore) / SecondsSince(idleStart);
    const std::string csv = CsvIn(work.File("latency"));
    const auto one = qelta::framegen::KissWrap(qelta::framegen::BeaconFrame({}));
    std::vector<double> latencies;
    for (int i = 0; i < 200; ++i) {
      const std::uintmax_t before = SizeOf(csv);
      const auto sent = Clock::now();
      tnc.Send(one);
      if (!WaitForSize(csv, before + 1, LongestWaitSeconds)) return std::fprintf(stderr, "no CSV line came\n"), 1;
      latencies.push_back(SecondsSince(sent) * 1000);
      ::usleep(5'000);
    }
    Stop(pid);
    std::sort(latencies.begin(), latencies.end());
    std::printf("latency, TNC send to CSV line (ms, 200 beacons): median %.3f, 99th percentile %.3f, max %.3f\n",
                latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], latencies.back());
    std::printf("idle CPU while connected, 5 s: %.3f %% of a core\n", idle * 100);
  }

  // Burst: the batch command on a file of the frames, then the same frames
  // through KISS TCP, until the CSV holds every line.
  const auto log = Generated(frames / 2, 7);
  const std::string logPath = work.File("burst.kss");
  std::ofstream(logPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  double batch = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    WaitFor(StartDecode({logPath}));
    batch = std::min(batch, SecondsSince(start));
  }
  const std::uintmax_t csvSize = SizeOf(work.File("burst.csv"));
  double live = 1e9;
  for (int run = 0; run < 3; ++run) {
    const std::string folder = work.File("burst" + std::to_string(run));
    std::filesystem::create_directory(folder);
    LoopbackTnc tnc;
    const pid_t pid = StartDecode({"--listen", "127.0.0.1:" + std::to_string(tnc.Port()), "--record", folder});
    if (!tnc.Accept()) return std::fprintf(stderr, "qelta-decode did not connect\n"), 1;
    ::usleep(200'000);
    const std::string csv = CsvIn(folder);
    const auto start = Clock::now();
    tnc.Send(log);
    if (!WaitForSize(csv, csvSize, LongestWaitSeconds)) {
      return std::fprintf(stderr, "the CSV did not grow to its size\n"), 1;
    }
    live = std::min(live, SecondsSince(start));
    Stop(pid);
  }
  std::printf(
      "burst of %llu frames (%.1f MB): batch qelta-decode on the file %.3f s, through KISS TCP %.3f s, ratio %.2f"
      " (target <= 2)\n",
      static_cast<unsigned long long>(frames), static_cast<double>(log.size()) / 1e6, batch, live, live / batch);
  return 0;
}
