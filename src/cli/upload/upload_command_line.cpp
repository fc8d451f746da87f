/*
 * Turns the arguments of the upload command into an UploadCommandLine and holds the matching help
 * text. The arguments are read once from left to right, and the first branch that recognises one
 * takes it. Wrong input is not thrown but returned as a result whose action is UsageError, so the
 * caller must look at the action before using the other fields.
 */
#include "cli/upload/upload_command_line.h"

#include "archive/sql/postgres_connection.h"
#include "cli/option_value.h"
#include "cli/usage_error.h"
#include "network/station.h"

namespace qelta::cli {
namespace {

// Gives a fresh result holding only the action and the message; options read before the error are
// dropped.
constexpr auto UsageError = &UsageErrorOf<UploadCommandLine>;

}  // namespace

// The first help option or error ends the reading: "--help --bad" gives Help, "--bad --help" a
// usage error. Help works without the word upload, since that is checked only after the loop.
UploadCommandLine ParseUploadCommandLine(const std::vector<std::string>& args) {
  UploadCommandLine result;
  bool commandGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    // Options may stand before the command word. A second "upload" fails this test and ends as an
    // unexpected argument.
    if (arg == "upload" && !commandGiven) {
      commandGiven = true;
    } else if (arg == "-h" || arg == "--help") {
      result.action = UploadCommandLine::Action::Help;
      return result;
    } else if (arg == "--dry-run") {
      result.dryRun = true;
    } else if (TakeStationOption(args, i, result.station, error)) {
      // True from TakeStationOption means only that the option was one of its own; a bad value
      // shows in error, which starts empty for each argument.
      if (!error.empty()) return UsageError(error);
    } else if (auto db = TakeOptionValue(args, i, "--db")) {
      if (db->Missing()) return UsageError("option '--db' needs a file name");
      if (std::string refused = archive::ArchivePlaceRefusal(db->value); !refused.empty()) return UsageError(refused);
      result.db = db->value;
    } else if (auto server = TakeOptionValue(args, i, "--to")) {
      // Converted before the check, so that the short name satnogs passes as the URL it stands
      // for.
      const std::string url = network::ServerUrl(server->value);
      if (server->Missing() || !network::IsServerUrl(url)) {
        return UsageError("option '--to' needs a server: an http:// or https:// URL, or satnogs");
      }
      // Repeated --to options add up, whereas a repeated --db, --outbox or --ca-file keeps the
      // last value.
      result.to.push_back(url);
    } else if (auto outbox = TakeOptionValue(args, i, "--outbox")) {
      if (outbox->Missing()) return UsageError("option '--outbox' needs a file name");
      result.outbox = outbox->value;
    } else if (auto caFile = TakeOptionValue(args, i, "--ca-file")) {
      if (caFile->Missing()) return UsageError("option '--ca-file' needs a file name");
      result.caFile = caFile->value;
    } else if (!arg.empty() && arg[0] == '-') {
      // Must come after the known options, which begin with a dash as well. An empty argument
      // skips this branch and is reported as unexpected.
      return UsageError("unknown option '" + arg + "' for upload");
    } else {
      return UsageError("unexpected argument '" + arg + "' for upload");
    }
  }
  if (!commandGiven) return UsageError("no command given");
  return result;
}

// Keep this in step with the parser above and with RunUploadCommand, which returns 0 or 1; the
// status 2 for usage errors is left to the caller.
std::string UploadUsageText() {
  return "usage: qelta-archive [--db PATH] upload [--to URL]... [--dry-run] [--callsign CALL]\n"
         "                     [--latitude DEG] [--longitude DEG] [--norad ID]\n"
         "                     [--outbox FILE] [--ca-file FILE]\n"
         "Forwards the archived beacons that a server has not taken yet to the\n"
         "network's database (SiDS), each with its reception time: those of the\n"
         "archived KISS logs, never those that came from the network's exports. A log\n"
         "without reception times cannot be forwarded; how many were left out is said.\n"
         "\n"
         "      --to URL      the server (satnogs is https://db.satnogs.org/api/telemetry/);\n"
         "                    may be given more than once; default: the servers of the\n"
         "                    station file $XDG_CONFIG_HOME/QELTA/station.conf\n"
         "      --dry-run     print the requests, one line each, and send nothing\n"
         "      --callsign CALL, --latitude DEG, --longitude DEG (north and east\n"
         "                    positive), --norad ID: the station, over the station file\n"
         "      --outbox FILE the outbox that remembers what each server took\n"
         "                    (default: outbox.sqlite beside the archive)\n"
         "      --ca-file FILE  trust this certificate authority (PEM) as well\n"
         "\n"
         "Failures are tried again with a growing pause; a server that keeps failing\n"
         "is left for a later run, its beacons waiting in the outbox. Refusals are\n"
         "recorded, listed, and never sent again.\n"
         "Exit status: 0 when nothing waits, 1 when beacons still wait or something\n"
         "failed, 2 for a usage error.\n";
}

}  // namespace qelta::cli
