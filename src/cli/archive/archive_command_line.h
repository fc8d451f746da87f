#pragma once

#include <string>
#include <vector>

namespace qelta::cli {

// What the user asked qelta-archive to do.
struct ArchiveCommandLine {
  enum class Action { Add, ImportSatnogs, Export, Stats, Help, Version, UsageError };
  Action action = Action::UsageError;
  std::string db;                  // --db PATH; empty: the default archive
  std::vector<std::string> files;  // logs for add, exports for import-satnogs
  std::string output;              // export -o FILE; empty or "-": standard output
  bool utc = false;                // export --utc
  std::string error;               // for UsageError
};

ArchiveCommandLine ParseArchiveCommandLine(const std::vector<std::string>& args);

std::string ArchiveUsageText();
std::string ArchiveVersionText();

}  // namespace qelta::cli
