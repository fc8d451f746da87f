#pragma once

#include <string>
#include <vector>

#include "cli/station_options.h"

namespace qelta::cli {

// qelta-archive [--db PATH] upload [--to URL]... [--dry-run] [station
// options] [--outbox FILE] [--ca-file FILE]
struct UploadCommandLine {
  enum class Action { Upload, Help, UsageError };
  Action action = Action::Upload;
  std::string db;               // empty: the default archive
  std::vector<std::string> to;  // server URLs ("satnogs" replaced); empty: the station file's
  bool dryRun = false;
  StationOptions station;
  std::string outbox;  // empty: the default
  std::string caFile;
  std::string error;  // UsageError
};

UploadCommandLine ParseUploadCommandLine(const std::vector<std::string>& args);

std::string UploadUsageText();

}  // namespace qelta::cli
