/*
 * Carries out one parsed command line and turns the outcome into an exit status. RunArchiveCommand
 * answers help, version and parse errors at once and leaves the rest to Run, which settles the
 * token and the location, tries to answer repeated files from a read, and then opens the archive
 * for the function of the command. Results go to console.out and problems to console.err.
 * ForEachFile catches errors file by file; those raised outside it end the whole command in
 * RunArchiveCommand.
 */
#include "cli/archive/archive_command.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/open_archive.h"
#include "archive/archive_file.h"
#include "archive/network_export.h"
#include "cli/archive/archive_exports.h"
#include "cli/archive/fetch_command.h"
#include "cli/archive/report_lines.h"
#include "export/atomic_file.h"
#include "format/utc_time.h"
#include "format/value_forms.h"
#include "model/error.h"

namespace qelta::cli {
namespace {

// ExitUsage is also what Remove returns for an argument with two readings, though the command line
// itself parsed.
constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2;
constexpr std::string_view Program = "qelta-archive: ";

// Only the flag is read when alreadyArchived is set, so Run can pass a report with nothing else
// filled in.
std::string AddLine(const std::string& file, const archive::AddReport& report) {
  if (report.alreadyArchived) return file + ": already archived, nothing added\n";
  return file + ": " + BeaconsFoundText(report) + "\n";
}

// Frames that are not beacons and malformed lines are named only when there are some: with 3 such
// frames and no malformed line, the text ends in ", 3 frames not beacons".
std::string ImportLine(const std::string& file, const archive::ImportReport& report) {
  if (report.add.alreadyArchived) return AddLine(file, report.add);
  const std::uint64_t notBeacons = NotBeacons(report.byVerdict);
  std::string line = file + ": " + Count(report.lines) + " lines, " + BeaconsFoundText(report.add);
  if (notBeacons > 0) line += ", " + Count(notBeacons) + " frames not beacons";
  if (!report.malformedLines.empty()) line += ", " + Count(report.malformedLines.size()) + " malformed lines";
  return line + "\n";
}

// Runs job for each file; a failed file is reported and the others still run.
int ForEachFile(const std::vector<std::string>& files, const Console& console,
                const std::function<void(const std::string&)>& job) {
  // Goes from ExitOk to ExitFailed and never back, so one failed file decides the status even when
  // later ones succeed.
  int status = ExitOk;
  for (const auto& file : files) {
    try {
      job(file);
    } catch (const QeltaError& error) {
      console.err(std::string(Program) + error.what() + "\n");
      status = ExitFailed;
    } catch (const std::bad_alloc&) {
      // The file is named here because a bad_alloc carries no word of it; a QeltaError is printed
      // with its own message alone.
      console.err(std::string(Program) + file + ": out of memory\n");
      status = ExitFailed;
    }
  }
  return status;
}

int Add(archive::Archive& archive, const ArchiveCommandLine& command, const Console& console) {
  return ForEachFile(command.files, console, [&](const std::string& log) {
    // Declared inside the job, so each log starts with fresh counts and the check for no beacons
    // below concerns this log alone.
    LoadReport load;
    const auto report = archive.AddLog(log, &load, command.station);
    console.out(AddLine(log, report));
    // A log without beacons earns a message but no failure: the job returns normally and the
    // status stays as it was.
    if (!report.alreadyArchived && load.beacons == 0)
      console.err(std::string(Program) + log + ": no beacon of JQ1YGU found\n");
  });
}

// Files given again, all of them archived before: said so from a read,
// without opening the archive for writing. Anything else goes the whole
// way, where each file is looked up again and any problem is told.
bool AllArchivedBefore(const std::string& location, const ArchiveCommandLine& command) {
  const bool kiss = command.action == ArchiveCommandLine::Action::Add;
  // Remove carries files too, so having files is not enough: only the two adding commands can be
  // answered this way.
  if (command.files.empty() || (!kiss && command.action != ArchiveCommandLine::Action::ImportSatnogs)) return false;
  std::vector<archive::SourceFile> files;
  try {
    for (const auto& file : command.files) {
      files.push_back(
          archive::DescribeFile(file, kiss ? archive::SourceKind::KissLog : archive::SourceKind::NetworkExport));
    }
  } catch (const QeltaError&) {
    return false;
  }
  // All or nothing: one new file among ten sends all ten the long way, where the nine old ones
  // still get their "already archived" line from AddLine. This call stands outside the try, so an
  // error it throws ends the command instead of counting as "not archived".
  return archive::HoldsAll(location, files);
}

// Malformed lines are told one by one before the file's summary, which repeats only their number.
// They do not make the file a failed one.
int Import(archive::Archive& archive, const ArchiveCommandLine& command, const Console& console) {
  return ForEachFile(command.files, console, [&](const std::string& file) {
    const auto report = archive::ImportNetworkExport(archive, file, command.station);
    for (const auto line : report.malformedLines) {
      console.err(std::string(Program) + file + ": line " + Count(line) +
                  ": malformed (not 'YYYY-MM-DD HH:MM:SS|HEXFRAME'); skipped\n");
    }
    console.out(ImportLine(file, report));
  });
}

int Export(archive::Archive& archive, const ArchiveCommandLine& command, const std::function<char()>& decimalSeparator,
           const Console& console) {
  // Empty means that no -o was given: the parser refuses an empty name, so the two cannot be
  // confused.
  if (command.output.empty() || command.output == "-") {
    DescriptorSink sink(console.stdoutFd, "standard output");
    WriteArchiveExport(archive, command, decimalSeparator, sink);
    return ExitOk;
  }
  AtomicFile file(command.output);
  WriteArchiveExport(archive, command, decimalSeparator, file);
  // Reached only once the whole export has been written; an exception from the writer leaves the
  // function without a commit.
  file.Commit();
  return ExitOk;
}

std::string TimeText(const std::optional<std::int64_t>& ms) { return ms ? UtcTime(*ms) : "unknown"; }

// Only firstSatTime is tested, so both ends have to be set or unset together. LogLine relies on
// the same for its reception times.
std::string SatTimeRange(const archive::ArchiveStats& stats) {
  if (!stats.firstSatTime) return "none";
  return IntegerForm(*stats.firstSatTime) + " s to " + IntegerForm(*stats.lastSatTime) + " s (" +
         SatTimeText(*stats.firstSatTime) + " to " + SatTimeText(*stats.lastSatTime) + ")";
}

int Stats(archive::Archive& archive, const Console& console) {
  const auto stats = archive.Stats();
  console.out("archive: " + archive.Path() + "\n" + "beacons: " + Count(stats.beacons) + "\n" +
              "receptions: " + Count(stats.receptions) + "\n" + "logs: " + Count(stats.logs) + "\n" +
              "first reception: " + TimeText(stats.firstReceivedMs) + "\n" + "last reception: " +
              TimeText(stats.lastReceivedMs) + "\n" + "satellite time: " + SatTimeRange(stats) + "\n");
  return ExitOk;
}

// The id comes first because it is what remove takes. The shared part ends in ", " since both
// endings continue the sentence.
std::string LogLine(const archive::ArchivedLog& log) {
  const char* kind = log.kind == archive::SourceKind::NetworkExport ? "network export" : "KISS log";
  std::string line = std::to_string(log.id) + " " + log.path + ": " + kind +
                     (log.station.empty() ? "" : ", station " + log.station) + ", added " + UtcTime(log.addedMs) +
                     ", " + Count(log.beacons) + " beacons, " + Count(log.newBeacons) + " new, ";
  if (!log.firstReceivedMs) return line + "reception times unknown\n";
  return line + "received " + UtcTime(*log.firstReceivedMs) + " to " + UtcTime(*log.lastReceivedMs) + "\n";
}

int Logs(archive::Archive& archive, const Console& console) {
  std::string text;
  for (const auto& log : archive.Logs()) text += LogLine(log);
  console.out(text);
  return ExitOk;
}

// An argument of digits only is an id; anything else a path.
bool IsLogId(const std::string& what) {
  // At most 18 digits, so std::stoll cannot overflow: the largest 64-bit value has 19. A longer
  // run of digits is taken as a path. Leading zeros are allowed, so "007" is id 7.
  return !what.empty() && what.size() < 19 && what.find_first_not_of("0123456789") == std::string::npos;
}

// An id that is also the name of an archived file: which one is meant
// cannot be told, so neither is taken. Empty when the argument is plain,
// or both readings take out the same one row. archivedPaths is by id.
std::string AmbiguousRemoval(const std::string& what, const std::vector<std::string>& archivedPaths) {
  if (!IsLogId(what)) return {};
  const std::string path = archive::ArchivedPath(what);
  const auto rows = std::count(archivedPaths.begin(), archivedPaths.end(), path);
  if (rows == 0) return {};
  const auto id = static_cast<std::uint64_t>(std::stoll(what));
  // With a file named 3 archived once, as id 3, both readings mean the same row and "3" is plain;
  // archived as id 5, it is ambiguous. Two rows of that path are ambiguous whatever their ids. The
  // size test keeps a large number such as 900 from indexing past the end of a short list.
  if (rows == 1 && id < archivedPaths.size() && archivedPaths[id] == path) return {};
  return "'" + what + "' is ambiguous: the id " + Count(id) + " or the archived file '" + path + "'; give './" + what +
         "' for the file, or the path logs shows for id " + Count(id);
}

int Remove(archive::Archive& archive, const ArchiveCommandLine& command, const Console& console) {
  const std::vector<std::string> archivedPaths = archive.LogPaths();
  int status = ExitOk;
  for (const auto& what : command.files) {
    // Goes on after the first ambiguous argument, so that one run names them all.
    if (std::string ambiguous = AmbiguousRemoval(what, archivedPaths); !ambiguous.empty()) {
      console.err(std::string(Program) + ambiguous + "\n");
      status = ExitUsage;
    }
  }
  if (status != ExitOk) return status;  // nothing removed until every argument is plain
  return ForEachFile(command.files, console, [&](const std::string& what) {
    // The same IsLogId test as in the check above, so an argument is removed under the reading it
    // was checked for. It picks the overload: a number removes by id, a string by path.
    const auto report = IsLogId(what) ? archive.Remove(std::stoll(what)) : archive.Remove(what);
    console.out(what + ": removed, " + Count(report.receptions) + " receptions, " + Count(report.beacons) +
                " beacons no other file had\n");
  });
}

int Run(const ArchiveCommandLine& command, const std::function<char()>& decimalSeparator, const Console& console) {
  // Whether the archive must be writable, not whether something is added: remove belongs here as
  // well.
  const bool adding = command.action == ArchiveCommandLine::Action::Add ||
                      command.action == ArchiveCommandLine::Action::ImportSatnogs ||
                      command.action == ArchiveCommandLine::Action::Remove ||
                      command.action == ArchiveCommandLine::Action::FetchSatnogs;
  // Before the archive is opened: without a token nothing is created.
  const std::string token =
      command.action == ArchiveCommandLine::Action::FetchSatnogs ? ReadApiToken(command.tokenFile) : std::string();
  const std::string location = command.db.empty() ? archive::DefaultArchivePath() : command.db;
  if (AllArchivedBefore(location, command)) {
    archive::AddReport again;
    again.alreadyArchived = true;
    for (const auto& file : command.files) console.out(AddLine(file, again));
    return ExitOk;
  }
  archive::Archive archive =
      archive::OpenArchive(location, adding ? archive::ArchiveAccess::ReadWrite : archive::ArchiveAccess::Read);
  switch (command.action) {
    case ArchiveCommandLine::Action::Add:
      return Add(archive, command, console);
    case ArchiveCommandLine::Action::ImportSatnogs:
      return Import(archive, command, console);
    case ArchiveCommandLine::Action::FetchSatnogs:
      return FetchSatnogs(archive, command, token, console);
    case ArchiveCommandLine::Action::Export:
      return Export(archive, command, decimalSeparator, console);
    case ArchiveCommandLine::Action::Logs:
      return Logs(archive, console);
    case ArchiveCommandLine::Action::Remove:
      return Remove(archive, command, console);
    // Stats lands here. Help, Version and UsageError never do, as RunArchiveCommand has returned
    // for them. A new action without a case of its own would print the statistics.
    default:
      return Stats(archive, console);
  }
}

}  // namespace

int RunArchiveCommand(const ArchiveCommandLine& command, const std::function<char()>& decimalSeparator,
                      const Console& console) {
  switch (command.action) {
    case ArchiveCommandLine::Action::Help:
      console.out(ArchiveUsageText());
      return ExitOk;
    case ArchiveCommandLine::Action::Version:
      console.out(ArchiveVersionText());
      return ExitOk;
    case ArchiveCommandLine::Action::UsageError:
      // The reason alone, not the whole help under it.
      console.err(std::string(Program) + command.error + "\n(qelta-archive --help shows the usage)\n");
      return ExitUsage;
    default:
      break;
  }
  // Catches what no ForEachFile did: a failure to read the token, to open the archive, to export
  // or to list. Both handlers fall through to ExitFailed below.
  try {
    return Run(command, decimalSeparator, console);
  } catch (const QeltaError& error) {
    console.err(std::string(Program) + error.what() + "\n");
  } catch (const std::bad_alloc&) {
    console.err(std::string(Program) + "out of memory\n");
  }
  return ExitFailed;
}

}  // namespace qelta::cli
