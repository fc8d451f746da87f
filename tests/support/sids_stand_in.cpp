#include "sids_stand_in.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace qelta::testing {
namespace {

using namespace std::chrono_literals;

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

bool MakeTestCertificates(const std::string& folder, TestCertificates& made) {
  made.authority = folder + "/ca.pem";
  made.serverCert = folder + "/server.pem";
  made.serverKey = folder + "/server.key";
  const std::string ca = folder + "/ca.key", request = folder + "/server.csr", ext = folder + "/server.ext";
  // A client checking the server's name matches an IP address against this entry, not against the
  // CN.
  WriteFile(ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
  // The order matters: the last step signs the server's request with the authority's key and
  // certificate. The first failure ends the chain, with the paths in made already filled in.
  return Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=qelta-test-ca -keyout " + ca + " -out " +
             made.authority) &&
         Run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + made.serverKey + " -out " +
             request) &&
         Run("openssl x509 -req -in " + request + " -CA " + made.authority + " -CAkey " + ca +
             " -CAcreateserial -days 2 -extfile " + ext + " -out " + made.serverCert);
}

SidsStandIn::SidsStandIn(const TestCertificates* tls, int niceness) : m_tls(tls), m_niceness(niceness) { Start(); }

SidsStandIn::~SidsStandIn() { Stop(); }

std::string SidsStandIn::Url() const {
  return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/api/telemetry/";
}

void SidsStandIn::Behave(const std::string& behaviour) {
  // Written under another name and then renamed, so a reader finds the old text or the new one,
  // never half of it.
  WriteFile(m_dir.File("behaviour.part"), behaviour);
  std::filesystem::rename(m_dir.File("behaviour.part"), m_dir.File("behaviour"));
}

void SidsStandIn::Start() {
  if (m_pid > 0) return;
  const std::string portFile = m_dir.File("port");
  // A file left from the previous run would end the wait below before the new process is ready.
  std::filesystem::remove(portFile);
  std::vector<std::string> args = {"python3", QELTA_SIDS_STAND_IN,   "--port-file", portFile,
                                   "--log",   m_dir.File("log"),     "--behaviour", m_dir.File("behaviour"),
                                   "--port",  std::to_string(m_port)};
  if (m_tls) args.insert(args.end(), {"--cert", m_tls->serverCert, "--key", m_tls->serverKey});
  m_pid = ::fork();
  if (m_pid == 0) {
    // Set in the child only, before exec, which keeps it; the test itself runs on at its own
    // priority.
    if (m_niceness != 0) ::setpriority(PRIO_PROCESS, 0, m_niceness);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp("python3", argv.data());
    ::_exit(127);
  }
  // Waits at most 300 times 50 ms, 15 seconds.
  for (int i = 0; i < 300 && !std::filesystem::exists(portFile); ++i) std::this_thread::sleep_for(50ms);
  m_port = std::atoi(ReadFile(portFile).c_str());
}

void SidsStandIn::Stop() {
  // Also keeps -1 away from kill, where it would mean every process this user may signal.
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

std::vector<Post> SidsStandIn::Posts() const {
  std::vector<Post> posts;
  std::istringstream log(ReadFile(m_dir.File("log")));
  std::string line;
  while (std::getline(log, line)) {
    const std::size_t tab = line.find('\t');
    // A line is the status, a tab and the body; only the first tab splits, so later ones stay in
    // the body.
    if (tab == std::string::npos) continue;
    posts.push_back({std::atoi(line.substr(0, tab).c_str()), line.substr(tab + 1)});
  }
  return posts;
}

bool SidsStandIn::WaitForPosts(int status, std::size_t count, int timeoutMs) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Checks at least once, even with a timeout of 0. The count runs over the whole log, so earlier
  // posts with the same status count too.
  do {
    std::size_t n = 0;
    for (const Post& post : Posts()) n += post.status == status ? 1 : 0;
    if (n >= count) return true;
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace qelta::testing
