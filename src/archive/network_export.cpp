/*
 * Reads an export line by line: ParseExportLine splits off the time and decodes the hex,
 * JudgeExportFrame sorts out whatever is not a beacon, and each beacon goes to the archive's sink
 * with its satellite time and line number. Malformed lines and other frames do not stop the
 * import; they are noted in the report and reading goes on. A file that cannot be opened or read
 * ends it with an exception.
 */
#include "archive/network_export.h"

#include <fstream>

#include "format/utc_time.h"
#include "ingest/kiss_reader.h"
#include "ingest/telemetry_decoder.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

constexpr std::size_t TimeLength = 19;  // YYYY-MM-DD HH:MM:SS
constexpr char FieldSeparator = '|';

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

}  // namespace

std::optional<ExportLine> ParseExportLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The size is tested first, so that line[TimeLength] exists, and at least one character must
  // follow the separator: "2024-01-02 03:04:05|" has 20 characters and is refused.
  if (line.size() <= TimeLength + 1 || line[TimeLength] != FieldSeparator) return std::nullopt;
  const auto time = ParseUtcSeconds(line.substr(0, TimeLength));
  auto frame = KissFrameFromHex(line.substr(TimeLength + 1));
  if (!time || !frame) return std::nullopt;
  return ExportLine{*time, std::move(*frame)};
}

std::optional<std::vector<std::uint8_t>> KissFrameFromHex(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> frame;
  frame.reserve(1 + hex.size() / 2);
  // The command byte goes in front, so "C0a8" gives three bytes: KissDataPort0, 192 and 168.
  frame.push_back(KissDataPort0);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    frame.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return frame;
}

std::optional<double> JudgeExportFrame(std::span<const std::uint8_t> frame,
                                       std::array<std::uint64_t, FrameVerdictCount>& notBeacons) {
  // The command byte counts towards the size, and a frame of exactly FrameBuf::Size bytes is
  // already too long.
  const bool tooLong = frame.size() >= static_cast<std::size_t>(FrameBuf::Size);
  const FrameVerdict verdict = ClassifyFrame(frame, tooLong ? FrameFault::TooLong : FrameFault::None);
  if (verdict != FrameVerdict::Beacon) {
    ++notBeacons[static_cast<std::size_t>(verdict)];
    return std::nullopt;
  }
  TelemetryRecord record;
  DecodeTelemetry(frame, record);
  return record.Value[3];
}

ImportReport ImportNetworkExport(Archive& archive, const std::string& path, const std::string& station) {
  const SourceFile file = DescribeFile(path, SourceKind::NetworkExport);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw QeltaError("'" + path + "': cannot open");
  ImportReport report;
  report.add = archive.AddFile(
      file,
      [&](const Archive::ReceptionSink& sink) {
        std::string line;
        for (std::uint64_t number = 1; std::getline(in, line); ++number) {
          if (IsBlank(line)) continue;
          ++report.lines;
          const auto parsed = ParseExportLine(line);
          if (!parsed) {
            report.malformedLines.push_back(number);
            continue;
          }
          const auto satTime = JudgeExportFrame(parsed->frame, report.byVerdict);
          if (satTime) sink(Reception{parsed->frame, *satTime, number, parsed->receivedMs});
        }
        // getline stops alike at the end of the file and on a read error; only bad() tells them
        // apart. Throwing inside the callback keeps a file cut short from passing as complete.
        if (in.bad()) throw QeltaError("'" + path + "': cannot be read");
      },
      station);
  return report;
}

}  // namespace qelta::archive
