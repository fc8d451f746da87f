/*
 * Parses the arguments and runs the command with a Console whose two callbacks append to out and
 * err, so a test can check the exit status and both texts separately.
 */
#pragma once

// qelta-archive run in the test's process, its texts kept.
#include <string>
#include <string_view>
#include <vector>

#include "cli/archive/archive_command.h"

namespace qelta::cli {

struct RunResult {
  int status = 0;
  std::string out, err;
};

inline RunResult RunArchive(const std::vector<std::string>& args, char separator = '.') {
  RunResult run;
  const Console console{[&](std::string_view t) { run.out += t; }, [&](std::string_view t) { run.err += t; }, -1, {}};
  run.status = RunArchiveCommand(
      ParseArchiveCommandLine(args), [separator] { return separator; }, console);
  return run;
}

}  // namespace qelta::cli
