#pragma once

// Runs the real qelta-decode process, as scripts and users see it: exit
// status, both streams, and a chosen environment.
#include <string>
#include <vector>

namespace qelta::testing {

struct Process {
  int status = -1;
  std::string out, err;
};

enum class Stdout { Captured, Closed, Full };

struct ProcessOptions {
  std::vector<std::string> env;     // the whole environment
  Stdout stdoutMode = Stdout::Captured;
  bool dropRootAccess = false;      // make root subject to file permissions
};

// The child could not give up root's right to ignore file permissions.
inline constexpr int CannotDropRootAccess = 125;

// program: another copy of qelta-decode to run, if not empty.
Process RunDecode(const std::vector<std::string>& args, const ProcessOptions& options = {},
                  const std::string& program = "");

}  // namespace qelta::testing
