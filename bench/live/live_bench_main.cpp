// qelta-decode --listen as a ground station runs it, measured against a
// TNC played by a KISS server on the loopback interface:
//   latency   from the send of a beacon to its line in the CSV file
//   burst     100,000 frames sent at once, against the batch command on a
//             file of the same frames (the ratio is what counts)
//   idle      CPU used while connected and nothing arrives
// Usage: qelta-bench-live [FRAMES] (default 100000).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_builder.h"
#include "log_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A loopback KISS server with one client.
class Tnc {
 public:
  Tnc() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    ::listen(m_listener, 1);
  }
  ~Tnc() {
    if (m_client >= 0) ::close(m_client);
    ::close(m_listener);
  }
  int Port() const { return m_port; }
  bool Accept() {
    pollfd wait{m_listener, POLLIN, 0};
    if (::poll(&wait, 1, 20'000) != 1) return false;
    m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int on = 1;
    ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(m_client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  }

 private:
  int m_listener = -1;
  int m_client = -1;
  int m_port = 0;
};

pid_t Start(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(QELTA_DECODE_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uintmax_t SizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

// Waits (polling every 50 µs, so the wait itself adds little) until the
// file reaches size; false after 60 s.
bool WaitForSize(const std::string& path, std::uintmax_t size) {
  const auto start = Clock::now();
  while (SizeOf(path) < size) {
    if (SecondsSince(start) > 60) return false;
    ::usleep(50);
  }
  return true;
}

std::string CsvIn(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".csv") return e.path().string();
  }
  return "";
}

// CPU seconds (user and system) the process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t at = text.rfind(')') + 2;
  std::vector<std::string> fields;
  for (std::size_t next; (next = text.find(' ', at)) != std::string::npos; at = next + 1)
    fields.push_back(text.substr(at, next - at));
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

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
  char pattern[] = "/tmp/qelta-bench-live-XXXXXX";
  const fs::path work = ::mkdtemp(pattern);
  fs::create_directory(work / "latency");
  fs::create_directory(work / "burst");

  // Latency and idle CPU: one connection, beacons one at a time.
  {
    Tnc tnc;
    const pid_t pid =
        Start({"--listen", "127.0.0.1:" + std::to_string(tnc.Port()), "--record", (work / "latency").string()});
    if (!tnc.Accept()) return std::fprintf(stderr, "qelta-decode did not connect\n"), 1;
    ::usleep(300'000);
    const double cpuBefore = CpuSeconds(pid);
    const auto idleStart = Clock::now();
    ::sleep(5);
    const double idle = (CpuSeconds(pid) - cpuBefore) / SecondsSince(idleStart);
    const std::string csv = CsvIn(work / "latency");
    const auto one = qelta::framegen::KissWrap(qelta::framegen::BeaconFrame({}));
    std::vector<double> latencies;
    for (int i = 0; i < 200; ++i) {
      const std::uintmax_t before = SizeOf(csv);
      const auto sent = Clock::now();
      tnc.Send(one);
      if (!WaitForSize(csv, before + 1)) return std::fprintf(stderr, "no CSV line came\n"), 1;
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
  const std::string logPath = (work / "burst.kss").string();
  std::ofstream(logPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  double batch = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    const pid_t pid = Start({logPath});
    int status = 0;
    ::waitpid(pid, &status, 0);
    batch = std::min(batch, SecondsSince(start));
  }
  const std::uintmax_t csvSize = SizeOf((work / "burst.csv").string());
  double live = 1e9;
  for (int run = 0; run < 3; ++run) {
    const fs::path folder = work / "burst" / std::to_string(run);
    fs::create_directory(folder);
    Tnc tnc;
    const pid_t pid = Start({"--listen", "127.0.0.1:" + std::to_string(tnc.Port()), "--record", folder.string()});
    if (!tnc.Accept()) return std::fprintf(stderr, "qelta-decode did not connect\n"), 1;
    ::usleep(200'000);
    const std::string csv = CsvIn(folder);
    const auto start = Clock::now();
    tnc.Send(log);
    if (!WaitForSize(csv, csvSize)) return std::fprintf(stderr, "the CSV did not grow to its size\n"), 1;
    live = std::min(live, SecondsSince(start));
    Stop(pid);
  }
  std::printf(
      "burst of %llu frames (%.1f MB): batch qelta-decode on the file %.3f s, through KISS TCP %.3f s, ratio %.2f"
      " (target <= 2)\n",
      static_cast<unsigned long long>(frames), static_cast<double>(log.size()) / 1e6, batch, live, live / batch);
  fs::remove_all(work);
  return 0;
}
