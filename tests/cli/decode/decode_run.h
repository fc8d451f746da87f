/*
 * Parses the arguments and runs the command by direct calls, collecting both output streams in
 * strings beside the returned status.
 */
#pragma once

// qelta-decode run in the test's process, its texts kept.
#include <string>
#include <string_view>
#include <vector>

#include "cli/decode/decode_command.h"

namespace qelta::cli {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

inline Outcome Decode(const std::vector<std::string>& args, char separator = '.', int stdoutFd = -1) {
  Outcome run;
  // The callbacks capture run by reference, so nothing may call them after this function returns.
  const Console console{
      [&](std::string_view t) { run.out += t; }, [&](std::string_view t) { run.err += t; }, stdoutFd, {}};
  run.status = RunCommand(ParseCommandLine(args), separator, console);
  return run;
}

}  // namespace qelta::cli
