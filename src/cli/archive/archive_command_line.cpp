#include "cli/archive/archive_command_line.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace qelta::cli {
namespace {

using Action = ArchiveCommandLine::Action;

struct CommandName {
  std::string_view name;
  Action action;
};
constexpr std::array<CommandName, 4> Commands = {{
    {"add", Action::Add},
    {"import-satnogs", Action::ImportSatnogs},
    {"export", Action::Export},
    {"stats", Action::Stats},
}};

ArchiveCommandLine UsageError(std::string message) {
  ArchiveCommandLine result;
  result.action = Action::UsageError;
  result.error = std::move(message);
  return result;
}

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The value of an option given as "--name VALUE" or "--name=VALUE" (and
// "-oVALUE" for a short one); nothing when arg is not that option. i moves
// past a separate value.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view shortName,
                                       std::string_view longName, std::string& error) {
  const std::string& arg = args[i];
  if (arg == longName || (!shortName.empty() && arg == shortName)) {
    if (i + 1 == args.size()) {
      error = "option '" + arg + "' needs a value";
      return std::string();
    }
    return args[++i];
  }
  if (StartsWith(arg, std::string(longName) + "=")) return arg.substr(longName.size() + 1);
  if (!shortName.empty() && StartsWith(arg, shortName) && arg.size() > shortName.size()) {
    return arg.substr(shortName.size());
  }
  return std::nullopt;
}

// Checks what each command needs once every argument is read.
ArchiveCommandLine Finish(ArchiveCommandLine result, bool outputGiven) {
  const bool takesFiles = result.action == Action::Add || result.action == Action::ImportSatnogs;
  if (takesFiles && result.files.empty()) return UsageError("no file given");
  if (!takesFiles && !result.files.empty()) return UsageError("unexpected argument '" + result.files.front() + "'");
  if (outputGiven && result.action != Action::Export) return UsageError("option '-o' is for export only");
  if (outputGiven && result.output.empty()) return UsageError("option '-o' needs a file name");
  if (result.utc && result.action != Action::Export) return UsageError("option '--utc' is for export only");
  return result;
}

}  // namespace

ArchiveCommandLine ParseArchiveCommandLine(const std::vector<std::string>& args) {
  ArchiveCommandLine result;
  bool commandGiven = false, optionsEnded = false, outputGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      if (commandGiven) {
        result.files.push_back(arg);
        continue;
      }
      const auto* command = std::find_if(Commands.begin(), Commands.end(), [&](const CommandName& c) { return c.name == arg; });
      if (command == Commands.end()) return UsageError("unknown command '" + arg + "'");
      result.action = command->action;
      commandGiven = true;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      result.action = Action::Help;
      return result;
    } else if (arg == "--version") {
      result.action = Action::Version;
      return result;
    } else if (arg == "--utc") {
      result.utc = true;
    } else if (auto db = OptionValue(args, i, "", "--db", error)) {
      if (!error.empty()) return UsageError(error);
      if (db->empty()) return UsageError("option '--db' needs a file name");
      result.db = *db;
    } else if (auto output = OptionValue(args, i, "-o", "--output", error)) {
      if (!error.empty()) return UsageError(error);
      result.output = *output;
      outputGiven = true;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (!commandGiven) return UsageError("no command given (add, import-satnogs, export or stats)");
  return Finish(std::move(result), outputGiven);
}

std::string ArchiveUsageText() {
  return "usage: qelta-archive [--db PATH] add LOG...\n"
         "       qelta-archive [--db PATH] import-satnogs FILE...\n"
         "       qelta-archive [--db PATH] export [-o FILE] [--utc]\n"
         "       qelta-archive [--db PATH] stats\n"
         "Keeps every beacon of JQ1YGU ever decoded in one archive, each beacon once\n"
         "with every reception of it.\n"
         "\n"
         "  add             archive the beacons of KISS logs; one line per log: beacons\n"
         "                  found, new, already archived (a log archived before, same\n"
         "                  path, size and modification time, adds nothing)\n"
         "  import-satnogs  archive the beacons of network exports, lines of\n"
         "                  'YYYY-MM-DD HH:MM:SS|HEXFRAME' (UTC, the AX.25 frame in hex);\n"
         "                  malformed lines are reported by number and skipped\n"
         "  export          the CSV of every archived beacon in the order first added,\n"
         "                  in the log CSV's format, to standard output or -o FILE;\n"
         "                  --utc adds a first column with the reception time (UTC)\n"
         "  stats           beacons, receptions, logs, reception and satellite times\n"
         "\n"
         "      --db PATH   the archive to use (default: $XDG_DATA_HOME/qelta/archive.sqlite,\n"
         "                  else ~/.local/share/qelta/archive.sqlite)\n"
         "  -h, --help      show this help\n"
         "      --version   show the version\n"
         "\n"
         "The decimal separator follows the locale (LC_ALL, LC_NUMERIC, LANG).\n"
         "Exit status: 0 when everything was done, 1 when any file or the archive\n"
         "failed (the other files are still done), 2 for a usage error.\n";
}

std::string ArchiveVersionText() { return "qelta-archive 1.1\n"; }

}  // namespace qelta::cli
