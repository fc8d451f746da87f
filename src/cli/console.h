#pragma once

#include <functional>
#include <string_view>

namespace qelta::cli {

struct CommandLine;

// Where a command's texts go: the report (summary lines, --verbose) and
// the errors. Standard output is also a possible CSV destination, so the
// report moves to the error stream when the CSV takes standard output.
struct Console {
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
  int stdoutFd = 1;
  // Runs qelta-decode's --listen and --follow, which live in a program of
  // their own (they need Qt's network and serial port modules, which the
  // batch runs never load); empty where that is not available.
  std::function<int(const CommandLine&)> runLive;
};

}  // namespace qelta::cli
