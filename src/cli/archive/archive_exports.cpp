/*
 * Turns an archive into one of three CSV forms, chosen in WriteArchiveExport from the parsed
 * command. The log form hands each decoded beacon to a CsvWriter, while the values and receptions
 * forms build their lines in a LineBuffer that passes them to the sink in large pieces. Each form
 * streams from the archive through a callback, so rows are written as they are visited and not
 * collected first. Whichever writer is used must be flushed once the visit ends.
 */
#include "cli/archive/archive_exports.h"

#include "export/csv_writer.h"
#include "format/column_name.h"
#include "format/round_trip.h"
#include "format/utc_time.h"
#include "ingest/telemetry_decoder.h"
#include "model/channel_catalogue.h"

namespace qelta::cli {
namespace {

constexpr std::string_view LineEnd = "\r\n";
// Lines are gathered and handed to the sink in pieces about this large.
constexpr std::size_t FlushSize = 1 << 16;

// Collects lines and writes them in large pieces.
class LineBuffer {
 public:
  // Holds only a reference, so the sink must outlive the buffer. There is no flush on destruction:
  // whoever fills the buffer calls Flush at the end, or the last lines are lost.
  explicit LineBuffer(OutputSink& sink) : m_sink(sink) {}
  std::string& Text() { return m_text; }
  void EndLine() {
    // The size is checked only between lines, so a piece handed on here ends with a whole line and
    // can exceed FlushSize by part of one.
    m_text += LineEnd;
    if (m_text.size() >= FlushSize) Flush();
  }
  void Flush() {
    m_sink.Write(m_text);
    m_text.clear();
  }

 private:
  OutputSink& m_sink;
  std::string m_text;
};

void AppendTime(std::string& text, const std::optional<std::int64_t>& ms) {
  if (!ms) return;  // unknown: an empty field
  char time[MaxUtcTimeLength];
  // The call inside the argument list fills the buffer before append runs, and its result bounds
  // what is copied, so no terminating null is needed.
  text.append(time, WriteUtcTime(*ms, time));
}

void AppendRoundTrip(std::string& text, double value) {
  char digits[MaxRoundTripLength];
  text.append(digits, WriteRoundTrip(value, digits));
}

archive::TimeCut CutOf(const ArchiveCommandLine& command) { return archive::TimeCut{command.fromMs, command.toMs}; }

void WriteLogCsv(archive::Archive& archive, const ArchiveCommandLine& command, char separator, OutputSink& sink) {
  CsvWriter writer(sink, separator);
  writer.WriteHeader(command.utc);
  TelemetryRecord record;
  const auto write = [&](const archive::ArchivedBeacon& beacon) {
    DecodeTelemetry(archive::TelemetryFrame(beacon.telemetry), record);
    if (command.utc) {
      writer.WriteRecord(record, beacon.receivedMs);
    } else {
      writer.WriteRecord(record);
    }
  };
  // Uncut, the order first added, as this form always had.
  const archive::TimeCut cut = CutOf(command);
  if (cut.Cuts()) {
    archive.ForEachBeaconByTime(cut, write);
  } else {
    archive.ForEachBeacon(write);
  }
  writer.Flush();
}

void WriteValues(archive::Archive& archive, const archive::TimeCut& cut, OutputSink& sink) {
  LineBuffer out(sink);
  // This reference stays good across flushes, because Flush clears the string in place and never
  // replaces it.
  std::string& text = out.Text();
  text += "beacon_id,received_utc,sat_time";
  for (int ch = 0; ch < ChannelCount; ++ch) text += "," + ColumnName(Channel(ch).label.Name);
  out.EndLine();
  TelemetryRecord record;
  archive.ForEachBeaconByTime(cut, [&](const archive::ArchivedBeacon& beacon) {
    DecodeTelemetry(archive::TelemetryFrame(beacon.telemetry), record);
    text += std::to_string(beacon.id);
    text += ',';
    AppendTime(text, beacon.receivedMs);
    text += ',';
    AppendRoundTrip(text, beacon.satTime);
    // Values follow the header by position alone, so record.Value must run in the channel order
    // used for the column names. A beacon 7 with no reception time starts its line with "7,," and
    // its columns still line up.
    for (const double value : record.Value) {
      text += ',';
      AppendRoundTrip(text, value);
    }
    out.EndLine();
  });
  out.Flush();
}

void WriteReceptions(archive::Archive& archive, const archive::TimeCut& cut, OutputSink& sink) {
  LineBuffer out(sink);
  std::string& text = out.Text();
  text += "beacon_id,received_utc,source,position";
  out.EndLine();
  archive.ForEachReceptionByTime(cut, [&](const archive::SourcedReception& reception) {
    text += std::to_string(reception.beaconId);
    text += ',';
    AppendTime(text, reception.receivedMs);
    text += ',';
    // The source is free text and the one field here that may need quoting; the rest are numbers
    // and a time.
    text += CsvField(reception.source);
    text += ',';
    text += std::to_string(reception.position);
    out.EndLine();
  });
  out.Flush();
}

}  // namespace

void WriteArchiveExport(archive::Archive& archive, const ArchiveCommandLine& command,
                        const std::function<char()>& decimalSeparator, OutputSink& sink) {
  switch (command.form) {
    case ArchiveCommandLine::Form::Values:
      return WriteValues(archive, CutOf(command), sink);
    case ArchiveCommandLine::Form::Receptions:
      return WriteReceptions(archive, CutOf(command), sink);
    default:
      // The separator is asked for here and nowhere else, so a warning from finding the locale's
      // separator cannot appear for the other forms.
      return WriteLogCsv(archive, command, decimalSeparator(), sink);
  }
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    // The doubled quote goes in ahead of the original: a"b becomes "a""b".
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

}  // namespace qelta::cli
