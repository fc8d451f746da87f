/*
 * Starts the qelta-decode program as a child process and hands its exit status and streams back to
 * the tests. RunDecode runs it to the end, while RunningDecode keeps it alive so that a test can
 * wait for output and then stop it. Both fork into ExecDecode, which points the streams at files
 * in a temporary folder; the parent reads those files.
 */
#include "decode_process.h"

#include "text_count.h"

#include <fcntl.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "temp_dir.h"

namespace qelta::testing {
namespace {

// Must not return, or the child would go on running the tests as a second copy; each path ends in
// execve or _exit.
[[noreturn]] void ExecDecode(const std::string& binary, const std::vector<std::string>& args,
                             const ProcessOptions& options, const std::string& outPath, const std::string& errPath) {
  ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
  if (options.stdoutMode == Stdout::Closed) {
    ::close(1);
  } else {
    // Opening /dev/full succeeds but writing to it fails as on a full disk.
    const char* target = options.stdoutMode == Stdout::Full ? "/dev/full" : outPath.c_str();
    ::dup2(::open(target, O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
  }
  // Dropped from the bounding set, these capabilities are not regained by root at execve, so file
  // permissions then apply to the program. This has to happen before execve.
  if (options.dropRootAccess && ::geteuid() == 0 &&
      (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 || ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0)) {
    ::_exit(CannotDropRootAccess);
  }
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child sees just these variables and inherits none from the test's environment, so the
  // caller's locale cannot change a result.
  std::vector<char*> envp;
  for (const auto& e : options.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

}  // namespace

Process RunDecode(const std::vector<std::string>& args, const ProcessOptions& options, const std::string& program) {
  const std::string binary = program.empty() ? QELTA_DECODE_BINARY : program;
  TempDir streams;
  const std::string outPath = streams.File("out"), errPath = streams.File("err");
  const pid_t pid = ::fork();
  if (pid == 0) ExecDecode(binary, args, options, outPath, errPath);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal is reported as in a shell: SIGKILL, number 9, gives 137. The files are read
  // after waitpid, when the output is complete.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(outPath), ReadFile(errPath)};
}

RunningDecode::RunningDecode(const std::vector<std::string>& args, const ProcessOptions& options)
    : m_streams(std::make_unique<TempDir>()) {
  m_pid = ::fork();
  if (m_pid == 0) ExecDecode(QELTA_DECODE_BINARY, args, options, m_streams->File("out"), m_streams->File("err"));
}

RunningDecode::~RunningDecode() {
  // Wait sets m_pid to -1, so a child already reaped is skipped here; kill with -1 would signal
  // every process the user may reach.
  if (m_pid > 0) Stop(SIGKILL);
}

std::string RunningDecode::Out() const { return ReadFile(m_streams->File("out")); }
std::string RunningDecode::Err() const { return ReadFile(m_streams->File("err")); }

namespace {

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {  // 20 s
    if (done()) return true;
    ::usleep(10'000);
  }
  return false;
}

}  // namespace

bool RunningDecode::WaitForOut(const std::string& text, int times) const {
  // Counts from the start of the output, not from the previous wait, so a test waiting for a
  // second occurrence passes 2.
  return WaitUntil([&] { return Occurrences(Out(), text) >= static_cast<std::size_t>(times); });
}

bool RunningDecode::WaitForErr(const std::string& text, int times) const {
  return WaitUntil([&] { return Occurrences(Err(), text) >= static_cast<std::size_t>(times); });
}

Process RunningDecode::Stop(int signal) {
  ::kill(m_pid, signal);
  return Wait();
}

Process RunningDecode::Wait() {
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), Out(), Err()};
}

}  // namespace qelta::testing
