#pragma once

#include <string>
#include <vector>

namespace qelta::cli {

// What the user asked qelta-decode to do.
struct CommandLine {
  enum class Action { Decode, Help, Version, UsageError };
  Action action = Action::Decode;
  std::string output;  // -o FILE; "-" is standard output; empty: beside each log
  bool verbose = false;
  std::vector<std::string> logs;
  std::string error;  // for UsageError
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();
std::string VersionText();

}  // namespace qelta::cli
