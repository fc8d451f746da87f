/*
 * Turns the arguments into an ArchiveCommandLine, or into one that holds a usage error, without
 * opening the archive. ParseArchiveCommandLine walks the arguments once and offers each option to
 * ExportOption, then FetchOption, then the options handled in the loop itself. Options may stand
 * before the command, so whether they suit it is left to Finish, which runs after the last
 * argument. Helpers report a fault as a text, where empty means none, and the first fault ends the
 * parse.
 */
#include "cli/archive/archive_command_line.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "archive/sql/postgres_connection.h"
#include "cli/option_value.h"
#include "cli/station_options.h"
#include "cli/usage_error.h"
#include "format/utc_time.h"
#include "model/error.h"
#include "network/station.h"

namespace qelta::cli {
namespace {

using Action = ArchiveCommandLine::Action;

struct CommandName {
  std::string_view name;
  Action action;
};
// Names must match in full; there are no abbreviations. Keep the array size equal to the number of
// entries: a larger size still compiles and leaves entries with an empty name, which an empty
// first argument would then match.
constexpr std::array<CommandName, 7> Commands = {{
    {"add", Action::Add},
    {"import-satnogs", Action::ImportSatnogs},
    {"fetch-satnogs", Action::FetchSatnogs},
    {"export", Action::Export},
    {"stats", Action::Stats},
    {"logs", Action::Logs},
    {"remove", Action::Remove},
}};

// Gives back a whole ArchiveCommandLine, so "return UsageError(...)" both reports the fault and
// ends the parse.
constexpr auto UsageError = &UsageErrorOf<ArchiveCommandLine>;

// rfind with position 0 can match only at the very start, so the rest of the text is not searched.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Sets export's form; the two other forms than the log CSV's exclude each
// other. Returns an error, or nothing.
std::string SetForm(ArchiveCommandLine& result, ArchiveCommandLine::Form form) {
  // LogCsv is the starting form and stands for "none chosen yet". Repeating the same option
  // passes; "--format values --receptions" stops here, in either order.
  if (result.form != ArchiveCommandLine::Form::LogCsv && result.form != form) {
    return "options '--format values' and '--receptions' do not go together";
  }
  result.form = form;
  return {};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A time of the right form and a real date whose year lies before 1970:
// the same text reads once its year is one after 1970 of the same kind.
bool IsBefore1970(const std::string& value) {
  constexpr std::size_t YearDigits = 4;
  // Four digits must lead before stoi sees them, so it can neither throw nor overflow. When the
  // text is all digits, find_first_not_of gives npos, which is not below 4, and the test passes.
  if (value.size() < YearDigits || value.find_first_not_of("0123456789") < YearDigits) return false;
  const int year = std::stoi(value.substr(0, YearDigits));
  if (year >= 1970) return false;
  // The year is swapped for one with the same number of days, so the rest of the text is judged as
  // it would be in its own year. "1968-02-29T00:00:00Z" is read as 2000-02-29 and is a real date;
  // "1969-02-29T00:00:00Z" is read as 2001-02-29 and is not, so it gets the message about the form
  // instead.
  return ParseUtcTime((IsLeapYear(year) ? "2000" : "2001") + value.substr(YearDigits)).has_value();
}

// A time option's value; each is given once.
std::string SetTime(std::optional<std::int64_t>& ms, std::string_view option, const std::string& value) {
  const std::string name(option);
  // A set value can only come from an earlier use of the same option, since a text that does not
  // parse ends the whole parse.
  if (ms) return "option '" + name + "' given twice";
  ms = ParseUtcTime(value);
  if (ms) return {};
  if (IsBefore1970(value)) return "invalid time '" + value + "' for '" + name + "' (before 1970)";
  return "invalid time '" + value + "' for '" + name + "' (YYYY-MM-DDTHH:MM:SSZ or YYYY-MM-DDTHH:MM:SS.mmmZ, UTC)";
}

// The cut holds nothing when --to (exclusive) is not after --from.
std::string CheckTimeRange(const ArchiveCommandLine& result) {
  // A missing end leaves the range open, and there is nothing to check. Equal times are refused
  // too: from 12:00:00 to 12:00:00 holds no instant, as the end is exclusive.
  if (!result.fromMs || !result.toMs || *result.fromMs < *result.toMs) return {};
  return "empty time range: '--from' " + UtcTime(*result.fromMs) + " is not before '--to' " + UtcTime(*result.toMs);
}

// Export's own options; false when arg is none of them. error tells what
// was wrong with one.
bool ExportOption(const std::vector<std::string>& args, std::size_t& i, ArchiveCommandLine& result,
                  std::string& error) {
  // The return value says whether the option belongs here, error whether it was right. A faulty
  // option therefore gives true with a text in error, which keeps the caller from trying it
  // elsewhere and calling it unknown.
  if (args[i] == "--receptions") {
    error = SetForm(result, ArchiveCommandLine::Form::Receptions);
  } else if (auto format = TakeValueOrError(args, i, "--format", error)) {
    // Each later check runs only while error is empty, so the first message, such as the one from
    // TakeValueOrError, is not overwritten.
    if (error.empty() && *format != "values") error = "unknown format '" + *format + "' (export knows 'values')";
    if (error.empty()) error = SetForm(result, ArchiveCommandLine::Form::Values);
  } else if (auto from = TakeValueOrError(args, i, "--from", error)) {
    if (error.empty()) error = SetTime(result.fromMs, "--from", *from);
  } else if (auto to = TakeValueOrError(args, i, "--to", error)) {
    if (error.empty()) error = SetTime(result.toMs, "--to", *to);
  } else {
    return false;
  }
  return true;
}

bool IsNoradNumber(const std::string& text) {
  // Nine digits reach 999999999 at most, which still fits a signed 32-bit integer.
  constexpr std::size_t LongestNumber = 9;
  return !text.empty() && text.size() <= LongestNumber && text.find_first_not_of("0123456789") == std::string::npos;
}

// fetch-satnogs's own options; false when arg is none of them. error tells
// what was wrong with one.
bool FetchOption(const std::vector<std::string>& args, std::size_t& i, ArchiveCommandLine& result, std::string& error) {
  const std::string& arg = args[i];
  // Whatever follows --token is never echoed: it may be the token.
  if (StartsWith(arg, "--token") && arg != "--token-file" && !StartsWith(arg, "--token-file=")) {
    error = "the API token is never taken on the command line: set SATNOGS_DB_TOKEN or give --token-file FILE";
  } else if (auto norad = TakeValueOrError(args, i, "--norad", error)) {
    // An empty number fails this check as well, so an empty norad in Finish can only mean that
    // --norad was not given.
    if (error.empty() && !IsNoradNumber(*norad)) error = "invalid NORAD catalogue number '" + *norad + "' (digits)";
    result.norad = *norad;
  } else if (auto url = TakeValueOrError(args, i, "--url", error)) {
    if (error.empty() && !network::IsServerUrl(*url)) {
      error = "invalid server address '" + *url + "' for '--url' (http:// or https:// and a host)";
    }
    result.server = *url;
  } else if (auto since = TakeValueOrError(args, i, "--since", error)) {
    // Goes through SetTime like --from and --to, so a second --since is an error, whereas for the
    // other options here the last one given wins.
    if (error.empty()) error = SetTime(result.sinceMs, "--since", *since);
  } else if (auto caFile = TakeValueOrError(args, i, "--ca-file", error)) {
    if (error.empty() && caFile->empty()) error = "option '--ca-file' needs a file name";
    result.caFile = *caFile;
  } else if (auto tokenFile = TakeValueOrError(args, i, "--token-file", error)) {
    if (error.empty() && tokenFile->empty()) error = "option '--token-file' needs a file name";
    result.tokenFile = *tokenFile;
  } else {
    return false;
  }
  return true;
}

// The satellite of the station settings, as --forward takes it, for a
// fetch not given --norad; an error when there is none.
std::string NoradOfStation(std::string& norad) {
  try {
    const auto number = ReadStationSettings().station.norad;
    // norad stays empty when the settings hold no number, which the test below turns into the
    // request for --norad. A failure to read the settings is passed on in its own words.
    if (number) norad = std::to_string(*number);
  } catch (const QeltaError& error) {
    return error.what();
  }
  if (norad.empty()) return "fetch-satnogs needs the satellite's NORAD catalogue number: give it with --norad ID";
  return {};
}

// Checks what each command needs once every argument is read.
ArchiveCommandLine Finish(ArchiveCommandLine result, bool outputGiven, bool fetchOptionsGiven) {
  const bool adds = result.action == Action::Add || result.action == Action::ImportSatnogs;
  const bool takesFiles = adds || result.action == Action::Remove;
  if (takesFiles && result.files.empty()) return UsageError("no file given");
  if (!result.station.empty() && !adds) return UsageError("option '--station' is for add and import-satnogs only");
  if (!takesFiles && !result.files.empty()) return UsageError("unexpected argument '" + result.files.front() + "'");
  // outputGiven is needed beside result.output, because an empty output is also the normal state
  // when -o is absent.
  if (outputGiven && result.action != Action::Export) return UsageError("option '-o' is for export only");
  if (outputGiven && result.output.empty()) return UsageError("option '-o' needs a file name");
  if (result.utc && result.action != Action::Export) return UsageError("option '--utc' is for export only");
  // The form needs no flag of its own: no option sets it back to LogCsv, so any other value proves
  // that --format or --receptions was given.
  const bool exportOptions = result.form != ArchiveCommandLine::Form::LogCsv || result.fromMs || result.toMs;
  if (exportOptions && result.action != Action::Export) {
    return UsageError("options '--format', '--receptions', '--from' and '--to' are for export only");
  }
  if (std::string error = CheckTimeRange(result); !error.empty()) return UsageError(error);
  if (fetchOptionsGiven && result.action != Action::FetchSatnogs) {
    return UsageError(
        "options '--norad', '--url', '--since', '--ca-file' and '--token-file' are for fetch-satnogs only");
  }
  // The station settings are read only here, for a fetch without --norad that has passed the
  // checks above; other commands do not depend on them.
  if (result.action == Action::FetchSatnogs && result.norad.empty()) {
    if (std::string error = NoradOfStation(result.norad); !error.empty()) return UsageError(error);
  }
  // Only export gets this far with --utc, so what is left to check is the form.
  if (result.utc && result.form != ArchiveCommandLine::Form::LogCsv) {
    return UsageError("option '--utc' is for the log CSV form only (values and receptions carry their time)");
  }
  return result;
}

}  // namespace

ArchiveCommandLine ParseArchiveCommandLine(const std::vector<std::string>& args) {
  ArchiveCommandLine result;
  bool commandGiven = false, optionsEnded = false, outputGiven = false, fetchOptionsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    // A lone "-", an empty argument and everything after "--" count as plain words, not options.
    // The first plain word is the command and later ones are files: "add -- -x.kss" adds the file
    // "-x.kss", and "-- add a.kss" still finds the command add.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      if (commandGiven) {
        result.files.push_back(arg);
        continue;
      }
      const auto* command =
          std::find_if(Commands.begin(), Commands.end(), [&](const CommandName& c) { return c.name == arg; });
      if (command == Commands.end()) return UsageError("unknown command '" + arg + "'");
      result.action = command->action;
      commandGiven = true;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      // Returns at once, skipping Finish and every later argument, so "add --help" shows the help
      // although no file is given. A fault in an earlier argument has already been reported by
      // then.
      result.action = Action::Help;
      return result;
    } else if (arg == "--version") {
      result.action = Action::Version;
      return result;
    } else if (arg == "--utc") {
      result.utc = true;
    } else if (ExportOption(args, i, result, error)) {
      if (!error.empty()) return UsageError(error);
    } else if (FetchOption(args, i, result, error)) {
      if (!error.empty()) return UsageError(error);
      // One flag for the whole group, so Finish can refuse these options for other commands
      // without looking at each value.
      fetchOptionsGiven = true;
    } else if (auto db = TakeValueOrError(args, i, "--db", error)) {
      if (!error.empty()) return UsageError(error);
      if (db->empty()) return UsageError("option '--db' needs a file name");
      // A place that cannot be used is a usage error with its own reason, told before anything is
      // opened.
      if (std::string refused = archive::ArchivePlaceRefusal(*db); !refused.empty()) return UsageError(refused);
      result.db = *db;
    } else if (auto station = TakeValueOrError(args, i, "--station", error)) {
      if (!error.empty()) return UsageError(error);
      // Refusing the empty call sign lets Finish and the archive take an empty station to mean
      // that none was given.
      if (station->empty()) return UsageError("option '--station' needs a call sign");
      result.station = *station;
    } else if (auto output = TakeValueOrError(args, i, "--output", error, "-o")) {
      if (!error.empty()) return UsageError(error);
      result.output = *output;
      outputGiven = true;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (!commandGiven) {
    return UsageError("no command given (add, import-satnogs, fetch-satnogs, export, stats, logs or remove)");
  }
  return Finish(std::move(result), outputGiven, fetchOptionsGiven);
}

// Written by hand, not built from Commands or from the checks above. A change to a command, an
// option, a time bound or an exit status has to be made here too, and a new command also belongs
// in the "no command given" message.
std::string ArchiveUsageText() {
  return "usage: qelta-archive [--db PATH] add [--station CALL] LOG...\n"
         "       qelta-archive [--db PATH] import-satnogs [--station CALL] FILE...\n"
         "       qelta-archive [--db PATH] fetch-satnogs [--norad ID] [--url BASE] [--since UTC]\n"
         "                                        [--ca-file FILE] [--token-file FILE]\n"
         "       qelta-archive [--db PATH] export [-o FILE] [--utc | --format values | --receptions]\n"
         "                                        [--from UTC] [--to UTC]\n"
         "       qelta-archive [--db PATH] stats\n"
         "       qelta-archive [--db PATH] logs\n"
         "       qelta-archive [--db PATH] remove LOG|ID...\n"
         "       qelta-archive [--db PATH] upload [--to URL]... [--dry-run] (--help: all)\n"
         "Keeps every beacon of JQ1YGU ever decoded in one archive, each beacon once\n"
         "with every reception of it.\n"
         "\n"
         "  add             archive the beacons of KISS logs; one line per log: beacons\n"
         "                  found, new, already archived (a log archived before, same\n"
         "                  path, size and modification time, adds nothing)\n"
         "  import-satnogs  archive the beacons of network exports, lines of\n"
         "                  'YYYY-MM-DD HH:MM:SS|HEXFRAME' (UTC, the AX.25 frame in hex);\n"
         "                  malformed lines are reported by number and skipped\n"
         "  fetch-satnogs   archive what every station heard of the satellite from the\n"
         "                  network's telemetry database, page after page: only what is\n"
         "                  newer than the last fetch of that satellite from that server\n"
         "                  (or from --since UTC on); one line: pages, frames, beacons\n"
         "                  found, new, already archived, frames not beacons by reason.\n"
         "                  The API token comes from SATNOGS_DB_TOKEN or the first line\n"
         "                  of --token-file FILE, never from the command line\n"
         "    --norad ID    the satellite's NORAD catalogue number (default: the norad=\n"
         "                  line of the station file $XDG_CONFIG_HOME/QELTA/station.conf)\n"
         "    --url BASE    the database's address (default: https://db.satnogs.org)\n"
         "    --ca-file FILE  also trust the certificate authorities in FILE (PEM);\n"
         "                  certificates are always verified\n"
         "  export          the archive to standard output or -o FILE; by default the\n"
         "                  CSV of every beacon in the order first added, in the log\n"
         "                  CSV's format; --utc adds a first column with the reception\n"
         "                  time (UTC). The values, the receptions and any cut come in\n"
         "                  reception-time order; an unknown time is an empty field\n"
         "                  and comes last\n"
         "    --format values  one line per beacon: beacon_id, received_utc (earliest\n"
         "                  reception), sat_time and the 39 channels at full precision\n"
         "                  (the shortest text that reads back to the same number),\n"
         "                  comma-separated with '.' and a header line\n"
         "    --receptions  one line per reception: beacon_id, received_utc, source\n"
         "                  (the station, else the log's path) and position (byte offset\n"
         "                  of the frame's opening FEND in a log, line number in an\n"
         "                  export)\n"
         "    --from UTC, --to UTC  only what was received from (inclusive) to\n"
         "                  (exclusive) these times, YYYY-MM-DDTHH:MM:SSZ with optional\n"
         "                  .mmm, from 1970 on, --from before --to; whatever has no\n"
         "                  reception time is left out\n"
         "  stats           beacons, receptions, logs, reception and satellite times\n"
         "  logs            every archived log and export: id, path, kind, station,\n"
         "                  time added, beacons, new beacons, reception time range\n"
         "  remove          take archived logs or exports out again, by path or by the\n"
         "                  id logs shows: their receptions go, and every beacon no\n"
         "                  other file received. Digits that also name an archived\n"
         "                  file remove nothing: give ./1 for the file named 1\n"
         "  upload          forward the archived beacons a server has not taken yet\n"
         "                  to the network's database (qelta-archive upload --help)\n"
         "\n"
         "      --station CALL  who received the files added (shown by logs and in\n"
         "                  the receptions' source)\n"
         "      --db PATH   the archive to use (default: $XDG_DATA_HOME/qelta/archive.sqlite,\n"
         "                  else ~/.local/share/qelta/archive.sqlite)\n"
         "  -h, --help      show this help\n"
         "      --version   show the version\n"
         "\n"
         "export, stats and logs only read: they create no archive where there is\n"
         "none and never change one; an archive of an older QELTA is upgraded by\n"
         "the next add, import-satnogs or fetch-satnogs, and read after that.\n"
         "The decimal separator of the log CSV form follows the locale (LC_ALL,\n"
         "LC_NUMERIC, LANG).\n"
         "Exit status: 0 when everything was done, 1 when any file or the archive\n"
         "failed (the other files are still done), 2 for a usage error.\n";
}

// RunArchiveCommand prints this text as it stands, so the line end is part of it.
std::string ArchiveVersionText() { return "qelta-archive 1.1\n"; }

}  // namespace qelta::cli
