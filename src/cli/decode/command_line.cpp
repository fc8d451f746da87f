#include "cli/decode/command_line.h"

#include "network/station.h"

namespace qelta::cli {
namespace {

CommandLine UsageError(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::UsageError;
  result.error = std::move(message);
  return result;
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; false
// when arg is not that option.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value,
                 bool& missing) {
  const std::string& arg = args[i];
  if (arg == name) {
    missing = i + 1 == args.size();
    if (!missing) value = args[++i];
    return true;
  }
  if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
    missing = value.empty();
    return true;
  }
  return false;
}

// The options of forwarding to the network's database; false when arg is
// none of them. error tells what was wrong with one.
bool ForwardOption(const std::vector<std::string>& args, std::size_t& i, CommandLine& result, bool& given,
                   std::string& error) {
  std::string value;
  bool missing = false;
  if (TakeStationOption(args, i, result.station, error)) {
  } else if (OptionValue(args, i, "--forward", value, missing)) {
    const std::string url = network::ServerUrl(value);
    if (missing) {
      error = "option '--forward' needs a server (a URL, or satnogs)";
    } else if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      error = "invalid server '" + value + "' for '--forward' (an http:// or https:// URL, or satnogs)";
    }
    result.forward.push_back(url);
  } else if (OptionValue(args, i, "--outbox", value, missing)) {
    if (missing) error = "option '--outbox' needs a file name";
    result.outbox = value;
  } else if (OptionValue(args, i, "--ca-file", value, missing)) {
    if (missing) error = "option '--ca-file' needs a file name";
    result.caFile = value;
  } else {
    return false;
  }
  given = true;
  return true;
}

// Checks what the live modes allow once every argument is read.
CommandLine CheckLive(CommandLine result, bool outputGiven, bool recordGiven, const std::string& sourceText) {
  using Action = CommandLine::Action;
  const bool forwardOptions = !result.outbox.empty() || !result.caFile.empty() || result.station.callsign ||
                              result.station.latitude || result.station.longitude || result.station.norad;
  if (result.action != Action::Listen && (!result.forward.empty() || forwardOptions)) {
    return UsageError("option '--forward' and the station's options go with --listen only");
  }
  if (result.forward.empty() && forwardOptions) {
    return UsageError("the station's options, '--outbox' and '--ca-file' go with '--forward'");
  }
  if (outputGiven && result.action != Action::Decode)
    return UsageError("option '-o' does not go with --listen or --follow");
  if (recordGiven && result.action != Action::Listen) return UsageError("option '--record' goes with --listen only");
  if (result.action == Action::Listen) {
    if (!result.logs.empty()) return UsageError("--listen takes no log file ('" + result.logs[0] + "')");
    std::string error;
    const auto source = ParseTncAddress(sourceText, &error);
    if (!source) return UsageError(error);
    result.source = *source;
    if (result.recordDir.empty()) return UsageError("option '--record' needs a folder");
  }
  if (result.action == Action::Follow && !result.logs.empty()) {
    return UsageError("--follow takes one log file, not " + std::to_string(result.logs.size() + 1));
  }
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  bool optionsEnded = false;
  bool outputGiven = false;
  bool recordGiven = false;
  std::string sourceText;
  std::string followed;
  bool forwardGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    bool missing = false;
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      result.logs.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      result.action = CommandLine::Action::Help;
      return result;
    } else if (arg == "--version") {
      result.action = CommandLine::Action::Version;
      return result;
    } else if (arg == "-v" || arg == "--verbose") {
      result.verbose = true;
    } else if (arg == "--utc") {
      result.utc = true;
    } else if (OptionValue(args, i, "--listen", value, missing) || OptionValue(args, i, "--follow", value, missing)) {
      const bool listen = arg.rfind("--listen", 0) == 0;
      const char* name = listen ? "--listen" : "--follow";
      if (missing)
        return UsageError(std::string("option '") + name + "' needs " + (listen ? "a source" : "a log file"));
      if (result.action != CommandLine::Action::Decode) return UsageError("give one of --listen and --follow, once");
      result.action = listen ? CommandLine::Action::Listen : CommandLine::Action::Follow;
      (listen ? sourceText : followed) = value;
    } else if (ForwardOption(args, i, result, forwardGiven, value)) {
      if (!value.empty()) return UsageError(value);
    } else if (OptionValue(args, i, "--record", value, missing)) {
      if (missing) return UsageError("option '--record' needs a folder");
      result.recordDir = value;
      recordGiven = true;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 == args.size()) return UsageError("option '" + arg + "' needs a file name");
      result.output = args[++i];
      outputGiven = true;
    } else if (arg.rfind("--output=", 0) == 0 || (arg.rfind("-o", 0) == 0 && arg.size() > 2 && arg[1] == 'o')) {
      result.output = arg.substr(arg[1] == 'o' ? 2 : 9);
      outputGiven = true;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (result.action != CommandLine::Action::Decode) {
    result = CheckLive(std::move(result), outputGiven, recordGiven, sourceText);
    if (result.action == CommandLine::Action::Follow) result.logs = {followed};
    return result;
  }
  if (recordGiven) return UsageError("option '--record' goes with --listen only");
  if (forwardGiven) return UsageError("option '--forward' and the station's options go with --listen only");
  if (result.logs.empty()) return UsageError("no log file given");
  if (outputGiven && result.output.empty()) return UsageError("option '-o' needs a file name");
  if (outputGiven && result.logs.size() > 1)
    return UsageError("option '-o' takes one log file, not " + std::to_string(result.logs.size()));
  return result;
}

std::string UsageText() {
  return "usage: qelta-decode [-o FILE] [--utc] [--verbose] LOG...\n"
         "       qelta-decode --listen SOURCE [--record DIR] [--utc] [--verbose]\n"
         "                    [--forward URL]... [--callsign CALL] [--latitude DEG]\n"
         "                    [--longitude DEG] [--norad ID] [--outbox FILE] [--ca-file FILE]\n"
         "       qelta-decode --follow LOG [--utc] [--verbose]\n"
         "Decodes the telemetry beacons of JQ1YGU in KISS logs into CSV files.\n"
         "\n"
         "Each LOG is written as a CSV file beside it, named after the log's file name\n"
         "up to its first . (pass.kss and pass.2009.kss give pass.csv). When logs of\n"
         "one run share a CSV name, the first of them writes it and the later ones are\n"
         "refused. One summary line per log: frames read, beacons decoded, frames\n"
         "rejected by reason, the CSV path.\n"
         "\n"
         "  -o, --output FILE  write the CSV to FILE instead (one LOG only; - is\n"
         "                     standard output)\n"
         "      --utc          begin each CSV line with the beacon's reception time\n"
         "                     (from the log's timestamp frames)\n"
         "  -v, --verbose      list every frame not taken as a beacon, with its byte\n"
         "                     offset in the log and the reason\n"
         "      --listen SOURCE  listen to a KISS TNC until SIGINT or SIGTERM: SOURCE\n"
         "                     is HOST:PORT (KISS over TCP) or a serial device with\n"
         "                     an optional speed (/dev/ttyUSB0@9600); every frame is\n"
         "                     recorded with its reception time in a new log\n"
         "                     JQ1YGU-YYYYMMDD-HHMMSSZ.kss, its CSV kept current\n"
         "      --record DIR   record into DIR (default: the current folder)\n"
         "      --forward URL  forward every beacon with its reception time to the\n"
         "                     network's database (SiDS) at URL as it is heard; satnogs\n"
         "                     is https://db.satnogs.org/api/telemetry/; may be given\n"
         "                     more than once. Beacons wait in an outbox on disk until\n"
         "                     each server took them, across restarts; the summary\n"
         "                     says how many were forwarded and how many wait\n"
         "      --callsign CALL, --latitude DEG, --longitude DEG (north and east\n"
         "                     positive), --norad ID (the satellite's NORAD number):\n"
         "                     the station, over the settings file\n"
         "                     $XDG_CONFIG_HOME/QELTA/station.conf (the window's\n"
         "                     Station... dialog writes it)\n"
         "      --outbox FILE  the outbox (default: outbox.sqlite beside the archive)\n"
         "      --ca-file FILE  trust this certificate authority (PEM) as well\n"
         "      --follow LOG   decode LOG as another program writes it\n"
         "  -h, --help         show this help\n"
         "      --version      show the version\n"
         "\n"
         "The decimal separator follows the locale (LC_ALL, LC_NUMERIC, LANG).\n"
         "Exit status: 0 when every log was decoded and written (or listening was\n"
         "ended by a signal), 1 when any failed, 2 for a usage error.\n";
}

std::string VersionText() { return "qelta-decode 1.1\n"; }

}  // namespace qelta::cli
