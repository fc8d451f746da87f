// Forwarding to the network's database, measured against its stand-in on
// the loopback interface (a Python http.server, which answers every post
// 201 over kept-alive connections):
//   burst    FRAMES frames from a TNC at once, with and without --forward:
//            the time until the CSV holds every line (the ratio is what
//            counts: forwarding must not slow reception)
//   upload   BEACONS archived beacons forwarded by qelta-archive upload:
//            time and requests per second
// Usage: qelta-bench-forward [FRAMES [BEACONS]] (default 100000 100000).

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

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_builder.h"
#include "ingest/timestamp_frame.h"
#include "log_generator.h"
#include "sids_stand_in.h"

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

pid_t Start(const char* program, const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uintmax_t SizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

bool WaitForSize(const std::string& path, std::uintmax_t size) {
  const auto start = Clock::now();
  while (SizeOf(path) < size) {
    if (SecondsSince(start) > 120) return false;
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

const std::vector<std::string> Station = {"--callsign",  "JA1ZZZ", "--latitude", "35.68",
                                          "--longitude", "139.76", "--norad",    "12345"};

// The burst through KISS TCP until the CSV holds every line; forward: the
// stand-in's URL, or empty.
double Burst(const std::vector<std::uint8_t>& log, std::uintmax_t csvSize, const fs::path& folder,
             const std::string& forward) {
  fs::create_directories(folder);
  Tnc tnc;
  std::vector<std::string> args = {"--listen", "127.0.0.1:" + std::to_string(tnc.Port()), "--record", folder.string()};
  if (!forward.empty()) {
    args.insert(args.end(), {"--forward", forward, "--outbox", (folder / "outbox.sqlite").string()});
    args.insert(args.end(), Station.begin(), Station.end());
  }
  const pid_t pid = Start(QELTA_DECODE_BINARY, args);
  if (!tnc.Accept()) return -1;
  ::usleep(300'000);
  const std::string csv = CsvIn(folder);
  const auto start = Clock::now();
  tnc.Send(log);
  const bool whole = WaitForSize(csv, csvSize);
  const double seconds = SecondsSince(start);
  ::kill(pid, SIGTERM);
  Wait(pid);
  return whole ? seconds : -1;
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
  char pattern[] = "/tmp/qelta-bench-forward-XXXXXX";
  const fs::path work = ::mkdtemp(pattern);

  // The CSV size a complete burst gives, from the batch command.
  std::vector<std::uint8_t> log;
  qelta::genlog::GenerateLog({frames / 2, 1.0, 7, false}, [&](std::span<const std::uint8_t> chunk) {
    log.insert(log.end(), chunk.begin(), chunk.end());
  });
  const std::string logPath = (work / "burst.kss").string();
  std::ofstream(logPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  Wait(Start(QELTA_DECODE_BINARY, {logPath}));
  const std::uintmax_t csvSize = SizeOf((work / "burst.csv").string());

  qelta::testing::SidsStandIn server;
  double plain = 1e9, forwarding = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double without = Burst(log, csvSize, work / ("plain" + std::to_string(run)), "");
    const double with = Burst(log, csvSize, work / ("forward" + std::to_string(run)), server.Url());
    if (without < 0 || with < 0) return std::fprintf(stderr, "the CSV did not grow to its size\n"), 1;
    plain = std::min(plain, without);
    forwarding = std::min(forwarding, with);
  }
  std::printf(
      "burst of %llu frames from the TNC: CSV complete in %.3f s without forwarding, %.3f s with --forward,"
      " ratio %.2f\n",
      static_cast<unsigned long long>(frames), plain, forwarding, forwarding / plain);

  const std::vector<std::uint8_t> timed = TimedLog(archived);
  const std::string timedPath = (work / "timed.kss").string();
  std::ofstream(timedPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(timed.data()), static_cast<std::streamsize>(timed.size()));
  const std::string db = (work / "archive.sqlite").string();
  if (Wait(Start(QELTA_ARCHIVE_BINARY, {"--db", db, "add", timedPath})) != 0) {
    return std::fprintf(stderr, "qelta-archive add failed\n"), 1;
  }
  const std::size_t postsBefore = server.Posts().size();
  std::vector<std::string> upload = {
      "--db", db, "upload", "--to", server.Url(), "--outbox", (work / "outbox.sqlite").string()};
  upload.insert(upload.end(), Station.begin(), Station.end());
  const auto start = Clock::now();
  const int status = Wait(Start(QELTA_ARCHIVE_BINARY, upload));
  const double seconds = SecondsSince(start);
  const std::size_t posts = server.Posts().size() - postsBefore;
  std::printf("upload of %llu archived beacons (%zu posts taken, exit %d): %.2f s, %.0f requests/s\n",
              static_cast<unsigned long long>(archived), posts, status, seconds, static_cast<double>(posts) / seconds);
  fs::remove_all(work);
  return 0;
}
