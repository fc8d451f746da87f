#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/command_line.h"

namespace qelta::cli {

// Where the command's texts go: the report (summary lines, --verbose) and
// the errors. Standard output is also a possible CSV destination, so the
// report moves to the error stream when the CSV takes standard output.
struct Console {
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
  int stdoutFd = 1;
  // Runs --listen and --follow, which live in a program of their own
  // (they need Qt's network and serial port modules, which the batch runs
  // never load); empty where that is not available.
  std::function<int(const CommandLine&)> runLive;
};

// Runs a parsed command line; returns the exit status (0 all written, 1 any
// log failed, 2 usage error).
int RunCommand(const CommandLine& command, char decimalSeparator, const Console& console);

}  // namespace qelta::cli
