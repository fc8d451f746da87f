/*
 * Turns qelta-decode's arguments into a CommandLine, or into one whose action is UsageError with
 * the reason in error. ParseCommandLine walks the arguments once from left to right, storing
 * values and noting which options were given; ForwardOption takes those for forwarding and the
 * station. Rules that span several options wait until the walk is over, because options and logs
 * may come in either order: CheckLive applies them for --listen and --follow, the end of
 * ParseCommandLine for plain decoding.
 */
#include "cli/decode/command_line.h"

#include "cli/option_value.h"
#include "cli/usage_error.h"
#include "network/station.h"

namespace qelta::cli {
namespace {

// The helper is handed only the message, so nothing parsed before the error reaches the caller.
constexpr auto UsageError = &UsageErrorOf<CommandLine>;

// The options of forwarding to the network's database; false when arg is
// none of them. error tells what was wrong with one.
bool ForwardOption(const std::vector<std::string>& args, std::size_t& i, CommandLine& result, bool& given,
                   std::string& error) {
  // A branch that knows its option runs on to the end and returns true even when it has set error,
  // so the caller must look at error as well as at the result. With false, arg is left for the
  // caller's next branch.
  if (TakeStationOption(args, i, result.station, error)) {
  } else if (auto server = TakeOptionValue(args, i, "--forward")) {
    // The validity check works on the address after a name such as satnogs has been replaced,
    // while the message quotes what the user typed.
    const std::string url = network::ServerUrl(server->value);
    // Tested first, so a --forward without a value is told that it needs one, not that '' is
    // invalid.
    if (server->Missing()) {
      error = "option '--forward' needs a server (a URL, or satnogs)";
    } else if (!network::IsServerUrl(url)) {
      error =
          "invalid server '" + server->value + "' for '--forward' (an http:// or https:// URL with a host, or satnogs)";
    }
    // Appends, so each further --forward adds a server. This is also reached after an error;
    // ParseCommandLine then returns the message and drops result with this entry.
    result.forward.push_back(url);
  } else if (auto outbox = TakeOptionValue(args, i, "--outbox")) {
    if (outbox->Missing()) error = "option '--outbox' needs a file name";
    result.outbox = outbox->value;
  } else if (auto caFile = TakeOptionValue(args, i, "--ca-file")) {
    if (caFile->Missing()) error = "option '--ca-file' needs a file name";
    result.caFile = caFile->value;
  } else {
    return false;
  }
  // Plain decoding refuses these options by this flag, whatever values they were given.
  given = true;
  return true;
}

// Checks what the live modes allow once every argument is read.
CommandLine CheckLive(CommandLine result, bool outputGiven, bool recordGiven, const std::string& sourceText) {
  using Action = CommandLine::Action;
  // --forward itself is left out, so that the checks below can tell station options without a
  // server from forwarding outside --listen.
  const bool forwardOptions = !result.outbox.empty() || !result.caFile.empty() || result.station.callsign ||
                              result.station.latitude || result.station.longitude || result.station.norad;
  // Comes before the check for a missing --forward: --follow with --outbox is told that the option
  // belongs to --listen, and only a --listen run is told to add --forward.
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
    // The source is parsed only now, so a conflict between options is reported ahead of a
    // malformed address. On failure error holds the text for the user.
    const auto source = ParseTncAddress(sourceText, &error);
    if (!source) return UsageError(error);
    result.source = *source;
    // recordDir starts as ".", so it is empty only when --record was given an empty value.
    if (result.recordDir.empty()) return UsageError("option '--record' needs a folder");
  }
  // logs holds only the extra arguments here, as the followed log is kept apart: --follow a.kss
  // b.kss leaves one entry, and the message says "not 2".
  if (result.action == Action::Follow && !result.logs.empty()) {
    return UsageError("--follow takes one log file, not " + std::to_string(result.logs.size() + 1));
  }
  return result;
}

}  // namespace

// The first error ends the parse, so the user gets one message even when several arguments are
// wrong.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  bool optionsEnded = false;
  // The stored values cannot show whether -o and --record were given: an empty output means beside
  // each log, and recordDir has a default. Hence these flags.
  bool outputGiven = false;
  bool recordGiven = false;
  std::string sourceText;
  std::string followed;
  bool forwardGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as logs, and after "--" so does everything else, even
    // a name that begins with "-".
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      result.logs.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      // Help and version return at once, so what follows them is not checked, but an error before
      // them wins: --help --bogus shows the help, --bogus --help is a usage error.
      result.action = CommandLine::Action::Help;
      return result;
    } else if (arg == "--version") {
      result.action = CommandLine::Action::Version;
      return result;
    } else if (arg == "-v" || arg == "--verbose") {
      result.verbose = true;
    } else if (arg == "--utc") {
      result.utc = true;
    } else if (auto taken = TakeOptionValue(args, i, "--listen");
               taken || (taken = TakeOptionValue(args, i, "--follow"))) {
      // One branch serves both options, so the name is read back from arg. arg is bound to its own
      // element of args and still names the option if i has moved on; rfind from position 0 looks
      // only at the start of the text.
      const bool listen = arg.rfind("--listen", 0) == 0;
      const char* name = listen ? "--listen" : "--follow";
      if (taken->Missing())
        return UsageError(std::string("option '") + name + "' needs " + (listen ? "a source" : "a log file"));
      // Help and version have already returned, so an action other than Decode here means that
      // --listen or --follow came earlier, be it the same one again.
      if (result.action != CommandLine::Action::Decode) return UsageError("give one of --listen and --follow, once");
      result.action = listen ? CommandLine::Action::Listen : CommandLine::Action::Follow;
      (listen ? sourceText : followed) = taken->value;
    } else if (std::string error; ForwardOption(args, i, result, forwardGiven, error)) {
      // The option was recognised, but its value may still be wrong.
      if (!error.empty()) return UsageError(error);
    } else if (auto record = TakeOptionValue(args, i, "--record")) {
      if (record->Missing()) return UsageError("option '--record' needs a folder");
      result.recordDir = record->value;
      recordGiven = true;
    } else if (auto output = TakeOptionValue(args, i, "--output", "-o")) {
      // An empty file name passes here and is refused after the walk; in the live modes CheckLive
      // refuses -o whatever its value.
      if (output->last) return UsageError("option '" + arg + "' needs a file name");
      result.output = output->value;
      outputGiven = true;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (result.action != CommandLine::Action::Decode) {
    result = CheckLive(std::move(result), outputGiven, recordGiven, sourceText);
    // Set after CheckLive, which takes any entry in logs as one too many. The live code relies on
    // logs having exactly this one entry. If CheckLive found an error, the action is no longer
    // Follow and logs stays as it is.
    if (result.action == CommandLine::Action::Follow) result.logs = {followed};
    return result;
  }
  if (recordGiven) return UsageError("option '--record' goes with --listen only");
  if (forwardGiven) return UsageError("option '--forward' and the station's options go with --listen only");
  if (result.logs.empty()) return UsageError("no log file given");
  // Without this check an empty name would read as no -o at all, and the CSV would go beside the
  // log.
  if (outputGiven && result.output.empty()) return UsageError("option '-o' needs a file name");
  // One output cannot hold the CSVs of several logs; this covers "-" too, so standard output gets
  // a single CSV per run.
  if (outputGiven && result.logs.size() > 1)
    return UsageError("option '-o' takes one log file, not " + std::to_string(result.logs.size()));
  return result;
}

// The defaults and exit statuses told here are set elsewhere, such as "." for recordDir and 0, 1
// and 2 in RunCommand. Nothing ties them to this text, so change them together.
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

// Printed as it stands for --version, with its own line end.
std::string VersionText() { return "qelta-decode 1.1\n"; }

}  // namespace qelta::cli
