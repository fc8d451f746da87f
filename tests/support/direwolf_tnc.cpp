#include "direwolf_tnc.h"

#include "text_count.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qelta::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int StartAttempts = 3;  // another program may take the free port first
constexpr auto PollInterval = 10ms;
constexpr auto StopGrace = 3s;

std::runtime_error Failure(const std::string& what) { return std::runtime_error(what); }

std::filesystem::path MakeDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qelta-tnc-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw Failure("cannot make a folder for direwolf: " + std::string(std::strerror(errno)));
  return pattern;
}

// A port no one listens on now, below the range the system hands out for
// outgoing connections (Linux starts it at 32768) and inside the range
// Dire Wolf accepts for KISSPORT (it refuses 49152 and up, then falls back
// to 8001).
int FreePort() {
  constexpr int Lowest = 20000, Count = 12000;
  static std::mt19937 pick(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int port = Lowest + static_cast<int>(pick() % Count);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    // Bound as Dire Wolf binds it: on every interface.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (free) return port;
  }
  throw Failure("cannot find a free port: " + std::string(std::strerror(errno)));
}

void WriteConfig(const std::filesystem::path& path, int port) {
  std::ofstream(path) << "ADEVICE stdin null\n"
                         "ARATE 48000\n"
                         "ACHANNELS 1\n"
                         "CHANNEL 0\n"
                         "MYCALL N0CALL\n"
                         "MODEM 1200\n"
                         "AGWPORT 0\n"
                         "KISSPORT "
                      << port << "\n";
}

// Whether an IPv4 socket of this machine listens on port, without
// connecting to it (a probe would take one of Dire Wolf's client slots).
bool Listening(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    const auto colon = local.find(':');
    if (colon != std::string::npos && std::stoi(local.substr(colon + 1), nullptr, 16) == port && state == "0A")
      return true;
  }
  return false;
}

// Between fork and exec only calls that allocate nothing: the test program
// may have other threads holding the allocator's lock.
[[noreturn]] void ExecInChild(const std::vector<const char*>& argv, const char* dir, int input, int output,
                              int reportExecError, pid_t parent) {
  // Killed with its test, however the test ends.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(126);
  if (::chdir(dir) != 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0) ::_exit(126);
  ::execvp(argv[0], const_cast<char* const*>(argv.data()));
  const int error = errno;
  [[maybe_unused]] const auto written = ::write(reportExecError, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

DireWolfTnc::DireWolfTnc(const TncOptions& options) : m_dir(MakeDir()), m_feedTimeout(options.feedTimeout) {
  try {
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
      if (TryStart(options)) return;
    }
    throw Failure("direwolf could not bind a free port in " + std::to_string(StartAttempts) + " attempts:\n" +
                  Output());
  } catch (...) {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
    throw;
  }
}

DireWolfTnc::~DireWolfTnc() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(m_dir, ignored);
}

// One start on a fresh port: true once it listens, false when the port was
// taken meanwhile; throws for anything a retry cannot mend.
bool DireWolfTnc::TryStart(const TncOptions& options) {
  m_port = FreePort();
  const std::filesystem::path config = m_dir / "direwolf.conf";
  WriteConfig(config, m_port);
  // Made afresh here, so that no word of an earlier attempt is read as this one's.
  const int output = ::open((m_dir / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // Its standard input is a socket rather than a pipe: a write after it has
  // gone is then an error (MSG_NOSIGNAL), not a SIGPIPE that ends the test,
  // and no signal disposition changes that programs the test starts would
  // inherit.
  int input[2], execError[2];
  if (output < 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 ||
      ::pipe2(execError, O_CLOEXEC) != 0) {
    throw Failure("cannot make the output file and pipes for direwolf: " + std::string(std::strerror(errno)));
  }
  const std::string configPath = config.string(), dir = m_dir.string();
  const std::vector<const char*> argv{
      options.program.c_str(), "-c", configPath.c_str(), "-t", "0", "-r", "48000", "-n", "1", "-b", "16", "-", nullptr};
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) ExecInChild(argv, dir.c_str(), input[0], output, execError[1], parent);
  const int forkError = errno;
  ::close(output);
  ::close(input[0]);
  ::close(execError[1]);
  m_input = input[1];
  if (m_pid < 0) {
    ::close(execError[0]);
    throw Failure("cannot start direwolf: " + std::string(std::strerror(forkError)));
  }
  int error = 0;
  const bool execFailed = ::read(execError[0], &error, sizeof error) == sizeof error;
  ::close(execError[0]);
  if (execFailed) {
    Stop();
    if (error == ENOENT) {
      throw Failure(options.program +
                    " is not installed: the tests need Dire Wolf (Debian package direwolf, "
                    "which scripts/test.sh installs)");
    }
    throw Failure("cannot run " + options.program + ": " + std::strerror(error));
  }
  ::fcntl(m_input, F_SETFL, ::fcntl(m_input, F_GETFL) | O_NONBLOCK);

  const std::string ready = "Ready to accept KISS TCP client application 0 on port " + std::to_string(m_port);
  const auto deadline = Clock::now() + options.startTimeout;
  while (Clock::now() < deadline) {
    const std::string output = Output();
    if (output.find("Invalid port number") != std::string::npos) {
      throw Failure(options.program + " refused KISS port " + std::to_string(m_port) + ":\n" + output);
    }
    if (output.find("Bind failed") != std::string::npos) {
      Stop();
      return false;
    }
    if (output.find(ready) != std::string::npos && Listening(m_port)) return true;
    if (!Running()) throw Failure(options.program + " exited before its KISS port was ready:\n" + output);
    std::this_thread::sleep_for(PollInterval);
  }
  throw Failure(options.program + " did not open its KISS port " + std::to_string(m_port) + " in time:\n" + Output());
}

bool DireWolfTnc::WaitForClients(int count, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Occurrences(Output(), "Attached to KISS TCP client application") >= static_cast<std::size_t>(count))
      return true;
    if (Clock::now() >= deadline || !Running()) return false;
    std::this_thread::sleep_for(PollInterval);
  }
}

void DireWolfTnc::Feed(std::span<const std::uint8_t> audio) {
  if (m_input < 0) throw Failure("direwolf's input is already closed");
  const auto deadline = Clock::now() + m_feedTimeout;
  while (!audio.empty()) {
    const ssize_t n = ::send(m_input, audio.data(), audio.size(), MSG_NOSIGNAL);
    if (n > 0) {
      audio = audio.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
      throw Failure("direwolf exited while taking audio:\n" + Output());
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      throw Failure("cannot write to direwolf: " + std::string(std::strerror(errno)));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd writable{m_input, POLLOUT, 0};
    if (left.count() <= 0 || ::poll(&writable, 1, static_cast<int>(left.count())) == 0) {
      throw Failure("direwolf did not take the audio in time:\n" + Output());
    }
  }
}

void DireWolfTnc::CloseInput() {
  if (m_input >= 0) ::close(m_input);
  m_input = -1;
}

void DireWolfTnc::Stop() {
  CloseInput();
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  const auto deadline = Clock::now() + StopGrace;
  while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(PollInterval);
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
}

bool DireWolfTnc::Running() {
  if (m_pid <= 0) return false;
  if (::waitpid(m_pid, nullptr, WNOHANG) == 0) return true;
  m_pid = -1;
  return false;
}

std::string DireWolfTnc::Output() const {
  std::ifstream in(m_dir / "output.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qelta::testing
