/*
 * Carries out a parsed command line: it prints help, version or a usage error, hands the live
 * modes to console.runLive, and decodes logs itself. Each log goes through the same steps: its CSV
 * name is checked against those already written in this run, the log is opened, its beacons are
 * written to a sink, and the CSV is committed only if the log was not rewritten meanwhile. A log
 * that fails is reported and the next one is tried, so a single failure shows only in the exit
 * status and its message.
 */
#include "cli/decode/decode_command.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "cli/decode/report_lines.h"
#include "cli/decode/segmented_decode.h"
#include "cli/decode/written_csvs.h"
#include "export/atomic_file.h"
#include "export/output_path.h"
#include "export/parallel_csv_writer.h"
#include "ingest/frame_list.h"
#include "ingest/log_loader.h"
#include "model/error.h"

namespace qelta::cli {
namespace {

// The usage text promises these numbers to the user.
constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2;

// Large logs are cut into parts of this size and decoded on every core.
constexpr std::uint64_t SegmentSize = 512 << 10;

// The CSV of the whole log, header first; rejected frames go to report.
LoadReport WriteCsvOfLog(const LogFile& log, OutputSink& sink, const CsvOptions& options,
                         const std::function<void(std::string_view)>& report) {
  // hardware_concurrency may return 0 when the number is unknown; that counts as one core and
  // leads to the unsegmented path below.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Cutting pays only from two full parts on: 2 * 524288 = 1048576 bytes. A log one byte shorter,
  // or one that is not a regular file, is read as a single stream.
  if (cores > 1 && log.IsRegular() && log.Size() >= 2 * SegmentSize) {
    // Must reach the sink before the first segment's lines.
    sink.Write(CsvHeaderLine(options.receptionColumn));
    return DecodeSegments(log, SplitAtFends(log, SegmentSize), cores, sink, options, report);
  }
  ParallelCsvWriter writer(sink, options.decimalSeparator, options.receptionColumn);
  LoadHooks hooks;
  // Only one of the two beacon hooks is set. onBeaconFrame is the one that brings the reception
  // time, needed for the extra column.
  if (options.receptionColumn) {
    hooks.onBeaconFrame = [&writer](const BeaconFrame& frame, const TelemetryRecord& record) {
      writer.WriteRecord(record, frame.receivedMs);
    };
  } else {
    hooks.onBeacon = [&writer](const TelemetryRecord& record) { writer.WriteRecord(record); };
  }
  // Both text functions are empty without --verbose, and then these hooks stay unset.
  if (options.rejectionText)
    hooks.onRejected = [&](const RejectedFrame& frame) { report(options.rejectionText(frame)); };
  if (options.timestampText) {
    hooks.onTimestamp = [&](std::uint64_t offset, std::optional<std::int64_t> ms) {
      report(options.timestampText(offset, ms));
    };
  }
  LogFileSource source(log);
  const LoadReport loadReport = LoadLog(source, hooks);
  // DecodeLog commits the file soon after this function returns, so the writer has to be finished
  // first.
  writer.Finish();
  return loadReport;
}

// With -o - the result is "-", which is no path; callers test command.output before using it as
// one.
std::string CsvPathOf(const std::string& log, const CommandLine& command) {
  return command.output.empty() ? DeriveOutputPath(log, ".csv") : command.output;
}

// Logs named alike up to the first "." share a CSV name: the first of them
// in the run keeps it, a later one is refused rather than replacing it.
void RefuseSecondWriter(const std::string& log, const std::string& csvPath, const WrittenCsvs& written) {
  // WriterOf gives null while no log of this run has written csvPath. RunCommand calls this before
  // DecodeLog, so a refused log is not even opened.
  if (const std::string* writer = written.WriterOf(csvPath)) {
    throw QeltaError("'" + log + "': the CSV file " + csvPath + " would replace the one written from '" + *writer +
                     "' in this run; not written (rename the log or decode it on its own)");
  }
}

// Decodes one log into its CSV; throws QeltaError with a message for the user.
void DecodeLog(const std::string& log, const CommandLine& command, char separator, const Console& console,
               const std::function<void(std::string_view)>& report) {
  const bool toStdout = command.output == "-";
  const std::string csvPath = CsvPathOf(log, command);
  const LogFile logFile(log);  // first, so a missing log leaves no file behind
  // Has to come before the AtomicFile is made for csvPath. A log named pass.csv, for example,
  // derives its own name as the CSV's.
  if (!toStdout && IsSameFile(log, csvPath)) {
    throw QeltaError("'" + log + "': the CSV file would replace the log itself; not written (" +
                     (command.output.empty() ? "rename the log or use -o" : "give -o another file") + ")");
  }
  std::unique_ptr<OutputSink> sink;
  // Does not own the file, sink does. It stays null for standard output, which has nothing to
  // commit.
  AtomicFile* file = nullptr;
  if (toStdout) {
    sink = std::make_unique<DescriptorSink>(console.stdoutFd, "standard output");
  } else {
    auto atomic = std::make_unique<AtomicFile>(csvPath);
    file = atomic.get();
    sink = std::move(atomic);
  }
  CsvOptions options;
  options.decimalSeparator = separator;
  options.receptionColumn = command.utc;
  if (command.verbose) {
    options.rejectionText = [&log](const RejectedFrame& frame) { return RejectionLine(log, frame); };
    options.timestampText = [&log](std::uint64_t offset, std::optional<std::int64_t> ms) {
      return TimestampLine(log, offset, ms);
    };
  }
  const LoadReport loadReport = WriteCsvOfLog(logFile, *sink, options, report);
  // Asked after the last read and before Commit, so a CSV made from mixed contents does not take
  // its final name. On standard output the lines are already gone, and the message is all that can
  // be done.
  if (logFile.RewrittenSinceOpened()) {
    throw QeltaError("'" + log + "': the log was cut shorter or written over while it was read; " +
                     (toStdout ? "the CSV on standard output is not to be used" : "its CSV is not written"));
  }
  if (file) file->Commit();
  report(Summary(log, loadReport, toStdout ? "standard output" : csvPath));
  // Not a failure: the CSV is committed and the exit status is unchanged.
  if (loadReport.beacons == 0) console.err("qelta-decode: " + log + ": no beacon of JQ1YGU found\n");
}

}  // namespace

int RunCommand(const CommandLine& command, char decimalSeparator, const Console& console) {
  switch (command.action) {
    case CommandLine::Action::Help:
      console.out(UsageText());
      return ExitOk;
    case CommandLine::Action::Version:
      console.out(VersionText());
      return ExitOk;
    case CommandLine::Action::UsageError:
      // The reason alone, not the whole help under it.
      console.err("qelta-decode: " + command.error + "\n(qelta-decode --help shows the usage)\n");
      return ExitUsage;
    case CommandLine::Action::Listen:
    case CommandLine::Action::Follow:
      // An empty std::function would throw when called, so its absence is told as an ordinary
      // failure.
      if (!console.runLive) {
        console.err("qelta-decode: listening and following are not available here\n");
        return ExitFailed;
      }
      return console.runLive(command);
    case CommandLine::Action::Decode:
      break;
  }
  const auto& report = command.output == "-" ? console.err : console.out;
  int status = ExitOk;
  WrittenCsvs written;
  for (const auto& log : command.logs) {
    try {
      const std::string csvPath = CsvPathOf(log, command);
      if (command.output != "-") RefuseSecondWriter(log, csvPath, written);
      DecodeLog(log, command, decimalSeparator, console, report);
      // Noted only after success, so a log that failed does not hold the name: if pass.kss cannot
      // be decoded, pass.2009.kss may still write pass.csv.
      if (command.output != "-") written.Add(log, csvPath);
    } catch (const QeltaError& error) {
      console.err(std::string("qelta-decode: ") + error.what() + "\n");
      status = ExitFailed;
    } catch (const std::bad_alloc&) {
      // Reported like any other failed log, and the loop goes on to the next.
      console.err("qelta-decode: " + log + ": out of memory\n");
      status = ExitFailed;
    }
  }
  return status;
}

}  // namespace qelta::cli
