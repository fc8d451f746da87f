#pragma once

#include <string>
#include <vector>

#include "cli/station_options.h"
#include "ingest/tnc_address.h"

namespace qelta::cli {

// What the user asked qelta-decode to do.
struct CommandLine {
  // Decode: logs into CSV files. Listen: a TNC, recorded and decoded as
  // frames arrive. Follow: a log another program is still writing.
  enum class Action { Decode, Listen, Follow, Help, Version, UsageError };
  Action action = Action::Decode;
  std::string output;  // -o FILE; "-" is standard output; empty: beside each log
  bool verbose = false;
  bool utc = false;               // a first column with each beacon's reception time
  std::vector<std::string> logs;  // Decode: every log; Follow: the one followed
  TncAddress source;              // Listen
  std::string recordDir = ".";    // Listen: where the recorded log goes
  // Listen: forward each beacon to these servers (URLs, "satnogs" already
  // replaced), as this station, through this outbox (empty: the default),
  // trusting this certificate authority as well (empty: none).
  std::vector<std::string> forward;
  StationOptions station;
  std::string outbox;
  std::string caFile;
  std::string error;  // for UsageError
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();
std::string VersionText();

}  // namespace qelta::cli
