#include "standin_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace qelta::testing {
namespace {

constexpr int StartTimeoutMs = 15'000;

[[noreturn]] void ExecInChild(const std::vector<const char*>& argv, int input, int output, int errors, pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before prctl took effect, no death signal would come, but the child would
  // have another parent by now.
  if (::getppid() != parent) ::_exit(126);
  // The copies made by dup2 lack the close-on-exec flag, so these three survive the exec while the
  // original descriptors close.
  if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(errors, 2) < 0) ::_exit(126);
  ::execvp(argv[0], const_cast<char* const*>(argv.data()));
  ::_exit(127);
}

// The first line the stand-in prints (its port), or "" when it prints none in time.
std::string FirstLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    // The short poll lets the loop look at the deadline again. A child that exits early ends the
    // stream, so read returns 0 and the wait stops at once.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char c = 0;
    if (::read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return "";
}

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

StandInServer::StandInServer(const std::vector<std::string>& args) {
  const std::string script = QELTA_TELEMETRY_STANDIN;
  std::vector<std::string> words{QELTA_PYTHON3, script};
  words.insert(words.end(), args.begin(), args.end());
  // These pointers borrow from words, which must not change until the child has called exec.
  std::vector<const char*> argv;
  for (const auto& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  const std::string errorsPath = m_dir.File("stderr.txt");
  int input[2], output[2];
  const int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errors < 0 || ::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make pipes for the stand-in");
  }
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) ExecInChild(argv, input[0], output[1], errors, parent);
  ::close(input[0]);
  ::close(output[1]);
  ::close(errors);
  m_input = input[1];
  // The parent's copy of the write end has to be closed before this read, or the end of the stream
  // would not be seen when the child dies.
  const std::string port = m_pid > 0 ? FirstLine(output[0]) : "";
  ::close(output[0]);
  if (port.empty()) {
    // The destructor does not run when a constructor throws, so the child is stopped here. Doing
    // it before reading the file also lets its last error output arrive.
    Stop();
    throw std::runtime_error("the telemetry stand-in did not start:\n" + ReadFile(errorsPath));
  }
  m_port = std::stoi(port);
  bool tls = false;
  for (const auto& arg : args) tls = tls || arg == "--cert";
  m_url = std::string(tls ? "https" : "http") + "://127.0.0.1:" + port;
}

StandInServer::~StandInServer() { Stop(); }

// Can be called again without harm, since both members are reset to -1 once dealt with.
void StandInServer::Stop() {
  if (m_input >= 0) ::close(m_input);  // it ends when its input does
  m_input = -1;
  if (m_pid <= 0) return;
  // Allows about 2 s, 100 tries of 20 ms, for a normal exit before the child is killed.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

std::string FramesJson(const std::vector<ServedFrame>& frames) {
  std::string json = "[";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const ServedFrame& f = frames[i];
    // The comma goes before all frames but the first, so an empty list still gives a valid array.
    json += (i ? ",\n" : "\n");
    json +=
        "{\"sat_id\": \"XXXX-0000\", \"norad_cat_id\": 99999, \"transmitter\": \"abc\", \"app_source\": "
        "\"sids\", \"decoded\": \"\", \"frame\": " +
        JsonString(f.hex) + ", \"observer\": " + JsonString(f.observer) +
        ", \"timestamp\": " + JsonString(f.timestamp) +
        ", \"version\": \"1.1\", \"observation_id\": null, \"station_id\": " + std::to_string(100 + i) +
        ", \"associated_satellites\": []}";
  }
  return json + "\n]\n";
}

// The key is written without a passphrase, so a server can load it unattended.
void MakeCertificate(const std::string& dir, const std::string& altName) {
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=qelta-test -addext subjectAltName=" +
      altName + " -keyout '" + dir + "/key.pem' -out '" + dir + "/cert.pem' 2>/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a test certificate");
}

}  // namespace qelta::testing
