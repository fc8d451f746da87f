/*
 * Carries out a parsed upload command. The station, the servers and the outbox path are settled
 * first, then the archive's beacons are read and what was left out is reported. From there a dry
 * run prints the requests, while a real run puts them into the outbox file and lets a forwarder
 * send them on Qt's event loop. The outbox file is the link between queueing, sending and the
 * closing list of refusals, so all of them must use the same path.
 */
#include "cli/upload/upload_command.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <set>
#include <utility>

#include "archive/archive_file.h"
#include "cli/station_options.h"
#include "cli/upload/archived_beacons.h"
#include "format/utc_time.h"
#include "model/error.h"
#include "network/outbox.h"
#include "network/qt/forwarder.h"
#include "network/sids_body.h"

namespace qelta::cli {
namespace {

// RunUploadCommand merges two statuses with std::max, so failure must stay the larger number.
constexpr int ExitOk = 0, ExitFailed = 1;
// A server that failed this many times in a row (after pauses of 1, 2
// and 4 s) is left for a later run.
constexpr int GiveUpAfterFailures = 4;
constexpr int LookEveryMs = 100;
// Ten minutes; a pause of exactly this length is still waited out.
constexpr std::int64_t LongestPauseMs = 600'000;

struct Plan {
  network::Station station;
  std::vector<std::string> servers;
  std::string outboxPath;
};

// Throws QeltaError with what is missing.
Plan MakePlan(const UploadCommandLine& command) {
  Plan plan;
  const StationSettings settings = ReadStationSettings();
  plan.station = StationWith(settings.station, command.station);
  // Checked on the merged station, so an option can supply what the settings file lacks.
  const std::string problem = network::ForwardingProblem(plan.station, settings.Name());
  if (!problem.empty()) throw QeltaError(problem);
  plan.servers = command.to;
  if (plan.servers.empty()) {
    // Servers from --to went through ServerUrl in the parser; those of the settings file get the
    // same treatment here.
    for (const std::string& server : settings.station.servers) plan.servers.push_back(network::ServerUrl(server));
  }
  if (plan.servers.empty()) {
    throw QeltaError("no server to upload to: give --to URL (or --to satnogs), or a server= line in " +
                     settings.Name());
  }
  plan.outboxPath = command.outbox.empty() ? network::DefaultOutboxPath() : command.outbox;
  return plan;
}

// Each sentence ends its own line, so the result can follow the count line directly; it is empty
// when nothing was left out.
std::string LeftOut(const HeardBeacons& heard) {
  std::string text;
  if (heard.withoutTime > 0) {
    text += std::to_string(heard.withoutTime) +
            " beacons left out: their logs carry no reception times, which the network's database needs\n";
  }
  if (heard.fromNetwork > 0) {
    text += std::to_string(heard.fromNetwork) + " receptions left out: they came from the network's exports\n";
  }
  return text;
}

// One line per request, nothing sent, nothing written.
void DryRun(const Plan& plan, const HeardBeacons& heard, const Console& console) {
  std::unique_ptr<network::Outbox> outbox;
  // Opened only when the file is there. Without an outbox no beacon has a state, so each distinct
  // one is printed.
  if (std::filesystem::exists(plan.outboxPath)) outbox = std::make_unique<network::Outbox>(plan.outboxPath);
  for (const std::string& server : plan.servers) {
    std::uint64_t requests = 0;
    // The same frame heard at the same time is one request.
    std::set<std::pair<std::int64_t, std::vector<std::uint8_t>>> printed;
    for (const HeardBeacon& beacon : heard.beacons) {
      if (!printed.insert({beacon.receivedMs, beacon.frame}).second) continue;
      const auto state = outbox ? outbox->StateOf(server, beacon.receivedMs, beacon.frame) : std::nullopt;
      // A beacon unknown to the outbox or still waiting there would be sent; one with another
      // state is settled for this server. Of three beacons, two identical and the third settled,
      // one line is printed and the count is 1.
      if (state && *state != network::OutboxResult::State::Waiting) continue;
      console.out("POST " + server + " " + network::SidsBody(beacon.frame, beacon.receivedMs, plan.station) + "\n");
      ++requests;
    }
    console.out(server + ": " + std::to_string(requests) + " requests (dry run: nothing sent)\n");
  }
}

// The body does not depend on the server, so it is built once per beacon and copied: 50 beacons
// for 2 servers make 100 frames. The outbox object is a temporary, gone before Send starts its
// forwarder on the same file.
void Queue(const Plan& plan, const HeardBeacons& heard) {
  std::vector<network::OutgoingFrame> frames;
  frames.reserve(heard.beacons.size() * plan.servers.size());
  for (const HeardBeacon& beacon : heard.beacons) {
    const std::string body = network::SidsBody(beacon.frame, beacon.receivedMs, plan.station);
    for (const std::string& server : plan.servers) frames.push_back({server, beacon.receivedMs, beacon.frame, body});
  }
  network::Outbox(plan.outboxPath).Add(frames);
}

// Sends until nothing waits or a server keeps failing.
int Send(const Plan& plan, const UploadCommandLine& command, const Console& console) {
  network::ForwarderOptions options;
  options.outboxPath = plan.outboxPath;
  options.servers = plan.servers;
  options.station = plan.station;
  options.caFile = command.caFile;
  options.besideReception = false;
  network::Forwarder forwarder(options);
  QObject::connect(&forwarder, &network::Forwarder::trouble, [&console](const QString& message) {
    console.err("qelta-archive: " + message.toStdString() + "\n");
  });
  QTimer look;
  // The end is looked for from inside the loop because quit() has no effect before exec() has
  // started. Even with nothing waiting, the loop therefore runs until the first look.
  QObject::connect(&look, &QTimer::timeout, [&forwarder, &console] {
    const network::ForwardCounts counts = forwarder.Counts();
    if (counts.waiting == 0 || counts.failuresInARow >= GiveUpAfterFailures) QCoreApplication::quit();
    // A server that asks for a longer pause is left for a later run, as a
    // fetch leaves it, rather than waited for with the program held up.
    if (counts.allPausedForMs > LongestPauseMs) {
      // Rounded up to whole seconds, so 600001 ms reads as 601 s and never as the limit itself.
      console.err("qelta-archive: the server asks to wait " + std::to_string((counts.allPausedForMs + 999) / 1000) +
                  " s, more than " + std::to_string(LongestPauseMs / 1000) + " s; upload again later\n");
      QCoreApplication::quit();
    }
  });
  look.start(LookEveryMs);
  QCoreApplication::exec();
  forwarder.Stop();
  console.out(forwarder.StatusText() + "\n");
  network::Outbox outbox(plan.outboxPath);
  for (const std::string& server : plan.servers) {
    for (const network::Refusal& refusal : outbox.Refusals(server)) {
      console.out("refused by " + server + ": beacon received " + UtcTime(refusal.receivedMs) + ": " + refusal.reason +
                  "\n");
    }
  }
  // Only beacons still waiting count as failure here; the refusals listed above do not enter into
  // it.
  return forwarder.Counts().waiting == 0 ? ExitOk : ExitFailed;
}

}  // namespace

int RunUploadCommand(const UploadCommandLine& command, const Console& console) {
  try {
    const Plan plan = MakePlan(command);
    // Opened for reading, as the upload's progress is kept in the outbox and not in the archive.
    archive::Archive archive(command.db.empty() ? archive::DefaultArchivePath() : command.db,
                             archive::ArchiveAccess::Read);
    const HeardBeacons heard = ReadHeardBeacons(archive);
    int status = ExitOk;
    // An unreadable log does not stop the others from being sent, but the exit status stays 1 even
    // if the upload then succeeds, and in a dry run too.
    for (const std::string& problem : heard.unreadable) {
      console.err("qelta-archive: " + problem + "; its beacons are left out\n");
      status = ExitFailed;
    }
    console.out(std::to_string(heard.beacons.size()) + " archived beacons with a reception time\n" + LeftOut(heard));
    if (command.dryRun) {
      DryRun(plan, heard, console);
      return status;
    }
    Queue(plan, heard);
    return std::max(status, Send(plan, command, console));
  } catch (const QeltaError& error) {
    console.err(std::string("qelta-archive: ") + error.what() + "\n");
    return ExitFailed;
  }
}

}  // namespace qelta::cli
