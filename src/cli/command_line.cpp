/*
 * Parses qelta-decode's arguments for turning logs into CSV files, and holds its help and version
 * texts. ParseCommandLine walks the arguments once, filling a result that starts out as Decode,
 * and checks how options and logs combine only after the last argument. Problems come back as a
 * result with the UsageError action and a message, not as an exception.
 */
#include "cli/command_line.h"

namespace qelta::cli {
namespace {

CommandLine UsageError(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::UsageError;
  result.error = std::move(message);
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  bool optionsEnded = false;
  bool outputGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as logs; testing for empty first keeps arg[0]
    // meaningful. After "--", even "-v" is a log name.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      result.logs.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      // Returns at once, so later arguments are not checked; an unknown option before it is still
      // an error.
      result.action = CommandLine::Action::Help;
      return result;
    } else if (arg == "--version") {
      result.action = CommandLine::Action::Version;
      return result;
    } else if (arg == "-v" || arg == "--verbose") {
      result.verbose = true;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 == args.size()) return UsageError("option '" + arg + "' needs a file name");
      // The next argument is taken whatever it looks like: "-o -v" names a file "-v".
      result.output = args[++i];
      outputGiven = true;
    } else if (arg.rfind("--output=", 0) == 0 || (arg.rfind("-o", 0) == 0 && arg.size() > 2 && arg[1] == 'o')) {
      // Cuts off the option's own length: "-oa.csv" from 2 and "--output=a.csv" from 9 both give
      // "a.csv".
      result.output = arg.substr(arg[1] == 'o' ? 2 : 9);
      outputGiven = true;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (result.logs.empty()) return UsageError("no log file given");
  // An empty output otherwise means a CSV beside each log, so the flag is what tells "--output="
  // from no option at all.
  if (outputGiven && result.output.empty()) return UsageError("option '-o' needs a file name");
  if (outputGiven && result.logs.size() > 1) return UsageError("option '-o' takes one log file, not " + std::to_string(result.logs.size()));
  return result;
}

std::string UsageText() {
  return "usage: qelta-decode [-o FILE] [--verbose] LOG...\n"
         "Decodes the telemetry beacons of JQ1YGU in KISS logs into CSV files.\n"
         "\n"
         "Each LOG is written as a CSV file beside it, named after the log with its\n"
         "extension replaced by .csv (pass.kss gives pass.csv). One summary line per\n"
         "log: frames read, beacons decoded, frames rejected by reason, the CSV path.\n"
         "\n"
         "  -o, --output FILE  write the CSV to FILE instead (one LOG only; - is\n"
         "                     standard output)\n"
         "  -v, --verbose      list every frame not taken as a beacon, with its byte\n"
         "                     offset in the log and the reason\n"
         "  -h, --help         show this help\n"
         "      --version      show the version\n"
         "\n"
         "The decimal separator follows the locale (LC_ALL, LC_NUMERIC, LANG).\n"
         "Exit status: 0 when every log was decoded and written, 1 when any failed,\n"
         "2 for a usage error.\n";
}

std::string VersionText() { return "qelta-decode 1.1\n"; }

}  // namespace qelta::cli
