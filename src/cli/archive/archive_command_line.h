#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qelta::cli {

// What the user asked qelta-archive to do.
struct ArchiveCommandLine {
  enum class Action { Add, ImportSatnogs, FetchSatnogs, Export, Stats, Logs, Remove, Help, Version, UsageError };
  // What export writes: the log CSV's form, the values at full precision,
  // or the receptions.
  enum class Form { LogCsv, Values, Receptions };
  Action action = Action::UsageError;
  std::string db;                            // --db PATH; empty: the default archive
  std::vector<std::string> files;            // logs for add, exports for import-satnogs, logs or ids for remove
  std::string station;                       // --station CALL for add and import-satnogs
  std::string output;                        // export -o FILE; empty or "-": standard output
  bool utc = false;                          // export --utc
  Form form = Form::LogCsv;                  // export --format values, --receptions
  std::optional<std::int64_t> fromMs, toMs;  // export --from UTC, --to UTC
  // fetch-satnogs: the satellite's NORAD catalogue number (--norad, else
  // the station settings'), the server's base address, the start time, a
  // certificate authority and the file holding the API token (never the
  // token itself).
  std::string norad, server = "https://db.satnogs.org", caFile, tokenFile;
  std::optional<std::int64_t> sinceMs;
  std::string error;  // for UsageError
};

ArchiveCommandLine ParseArchiveCommandLine(const std::vector<std::string>& args);

std::string ArchiveUsageText();
std::string ArchiveVersionText();

}  // namespace qelta::cli
