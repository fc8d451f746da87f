#pragma once

// Runs the real qelta-decode process, as scripts and users see it: exit
// status, both streams, and a chosen environment.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace qelta::testing {

struct Process {
  int status = -1;
  std::string out, err;
};

enum class Stdout { Captured, Closed, Full };

struct ProcessOptions {
  std::vector<std::string> env;  // the whole environment
  Stdout stdoutMode = Stdout::Captured;
  bool dropRootAccess = false;  // make root subject to file permissions
};

// The child could not give up root's right to ignore file permissions.
inline constexpr int CannotDropRootAccess = 125;

// program: another copy of qelta-decode to run, if not empty.
Process RunDecode(const std::vector<std::string>& args, const ProcessOptions& options = {},
                  const std::string& program = "");

class TempDir;

// A qelta-decode process left running (--listen, --follow): its streams
// can be read while it runs, and it is ended by a signal.
class RunningDecode {
 public:
  RunningDecode(const std::vector<std::string>& args, const ProcessOptions& options = {});
  ~RunningDecode();
  RunningDecode(const RunningDecode&) = delete;
  RunningDecode& operator=(const RunningDecode&) = delete;

  std::string Out() const;
  std::string Err() const;
  // Waits until the standard output or error holds text (so many times),
  // or gives up after
  // a long while (a broken build must not hang the suite); false then.
  bool WaitForOut(const std::string& text, int times = 1) const;
  bool WaitForErr(const std::string& text, int times = 1) const;
  // Sends the signal and waits for the end; the exit status as RunDecode's.
  Process Stop(int signal);
  // Waits for an end the process comes to by itself.
  Process Wait();

 private:
  std::unique_ptr<TempDir> m_streams;
  pid_t m_pid = -1;
};

}  // namespace qelta::testing
