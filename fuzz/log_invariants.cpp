/*
 * Loads the same bytes twice through the core's loader, once from memory as a whole and once in
 * small pieces, and requires equal results. The first result is then held against the reference
 * reading: counts first, then records, then the CSV text. That order matters, because the later
 * checks index records by counts the earlier ones have proved equal. Each check returns the first
 * violation as text, or an empty string. The CSV writers are static and shared by all loads, so
 * one load must finish before the next starts.
 */
#include "log_invariants.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/atomic_file.h"
#include "export/csv_writer.h"
#include "format/fixed_form.h"
#include "ingest/log_loader.h"
#include "ingest/telemetry_decoder.h"
#include "model/channel_catalogue.h"
#include "reference_log.h"

namespace qelta::fuzz {
namespace {

// Hands the log out a few bytes at a time, so that frames and escapes
// straddle the reader's refills.
class TrickleSource final : public ByteSource {
 public:
  explicit TrickleSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  // Gives 1 to 61 bytes a call, cut to the room in dst and to what is left; once the log is used
  // up it returns 0. The generator starts from a fixed state, so a failing input fails the same
  // way again.
  std::size_t Read(std::span<std::uint8_t> dst) override {
    m_state = m_state * 1103515245u + 12345u;
    const std::size_t n = std::min({dst.size(), m_bytes.size(), std::size_t{1} + (m_state >> 16) % 61});
    std::copy_n(m_bytes.begin(), n, dst.begin());
    m_bytes = m_bytes.subspan(n);
    return n;
  }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::uint32_t m_state = 1;
};

// What one load produced, gathered from the hooks as well as the report, so that the two can be
// checked against each other.
struct Loaded {
  LoadReport report;
  std::vector<TelemetryRecord> records;
  std::vector<std::optional<std::int64_t>> received;
  std::uint64_t rejectedCalls = 0;
  std::uint64_t afterFrameCalls = 0;
  std::string csv;
};

// A CSV writer into memory that lives for the whole run: setting up its
// large buffer for every input would cost more than the load itself.
class MemoryCsv {
 public:
  explicit MemoryCsv(char separator) : m_writer(m_sink, separator) {}
  // The flush must come before the clear: it pushes leftover buffered text into the sink, where
  // the clear removes it. The other way round, that text would head the next CSV.
  CsvWriter& Start() {
    m_writer.Flush();  // nothing may be left from an earlier input
    m_sink.text.clear();
    return m_writer;
  }
  // Returns a copy of the text, so a result stays intact when the next load reuses this writer.
  std::string Finish() {
    m_writer.Flush();
    return m_sink.text;
  }

 private:
  // Declared before the writer, which is constructed with it and so must not outlive it.
  StringSink m_sink;
  CsvWriter m_writer;
};

MemoryCsv& CsvFor(char separator) {
  static MemoryCsv point('.'), comma(',');
  return separator == '.' ? point : comma;
}

// The record and its CSV line are taken in the same hook, so record i belongs to line i + 1, after
// the header.
Loaded Load(ByteSource& source, char separator) {
  Loaded out;
  MemoryCsv& csv = CsvFor(separator);
  CsvWriter& writer = csv.Start();
  writer.WriteHeader();
  LoadHooks hooks;
  hooks.onBeacon = [&](const TelemetryRecord& record) {
    out.records.push_back(record);
    writer.WriteRecord(record);
  };
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord&) {
    out.received.push_back(frame.receivedMs);
  };
  hooks.onRejected = [&](const RejectedFrame&) { ++out.rejectedCalls; };
  hooks.afterFrame = [&] { ++out.afterFrameCalls; };
  out.report = LoadLog(source, hooks);
  out.csv = csv.Finish();
  return out;
}

// Compares bits, not numbers: a NaN equals itself here, while 0.0 and -0.0 differ.
bool SameRecord(const TelemetryRecord& a, const TelemetryRecord& b) {
  return std::memcmp(a.Value.data(), b.Value.data(), sizeof a.Value) == 0;
}

bool SameLoad(const Loaded& a, const Loaded& b) {
  return a.report.bytesRead == b.report.bytesRead && a.report.framesRead == b.report.framesRead &&
         a.report.timestamps == b.report.timestamps && a.received == b.received &&
         a.report.beacons == b.report.beacons && a.report.byVerdict == b.report.byVerdict &&
         a.records.size() == b.records.size() &&
         std::equal(a.records.begin(), a.records.end(), b.records.begin(), SameRecord) && a.csv == b.csv;
}

std::string Mismatch(std::string_view what, std::uint64_t core, std::uint64_t reference) {
  return std::string(what) + ": core " + std::to_string(core) + ", reference " + std::to_string(reference);
}

// Compares the report with the reference and with the hook calls. Passing it proves that there are
// as many records as reference beacons, which CheckRecords needs for its indexing.
std::string CheckCounts(const Loaded& loaded, const ReferenceLog& ref, std::size_t logSize) {
  const LoadReport& r = loaded.report;
  if (r.beacons != ref.beacons.size()) return Mismatch("beacons", r.beacons, ref.beacons.size());
  if (loaded.records.size() != r.beacons) {
    return Mismatch("records handed out vs beacons counted", loaded.records.size(), r.beacons);
  }
  if (r.framesRead != ref.frames) return Mismatch("frames read", r.framesRead, ref.frames);
  if (r.timestamps != ref.timestamps) return Mismatch("timestamps", r.timestamps, ref.timestamps);
  if (loaded.received != ref.received) return "a beacon's reception time differs from the reference";
  // The hook must run once for each frame a FEND opens, empty and timestamp frames included, so
  // this count can exceed framesRead.
  if (loaded.afterFrameCalls != ref.opened) {
    return Mismatch("frames opened by a FEND", loaded.afterFrameCalls, ref.opened);
  }
  if (loaded.rejectedCalls != r.Rejected()) {
    return Mismatch("rejected frames reported vs counted", loaded.rejectedCalls, r.Rejected());
  }
  // Each frame read gets exactly one verdict, so the verdicts must add up to the frames.
  std::uint64_t byVerdict = 0;
  for (const auto n : r.byVerdict) byVerdict += n;
  if (byVerdict != r.framesRead) return Mismatch("sum over verdicts vs frames read", byVerdict, r.framesRead);
  const auto cutShort = r.byVerdict[static_cast<std::size_t>(FrameVerdict::CutShort)];
  // Only the end of the log can cut a frame short, so the count is 0 or 1.
  if (cutShort != (ref.endsCutShort ? 1u : 0u)) return Mismatch("frames cut short", cutShort, ref.endsCutShort);
  if (r.bytesRead != logSize) return Mismatch("bytes read", r.bytesRead, logSize);
  return {};
}

// Decodes the reference's bytes with the core's own decoder. This tests that each record came from
// the right frame, not the decoding itself.
std::string CheckRecords(const Loaded& loaded, const ReferenceLog& ref) {
  TelemetryRecord expected;
  for (std::size_t i = 0; i < ref.beacons.size(); ++i) {
    DecodeTelemetry(ref.beacons[i], expected);
    if (!SameRecord(loaded.records[i], expected)) {
      return "record " + std::to_string(i + 1) + " is not decoded from its own frame";
    }
  }
  return {};
}

std::string ExpectedHeader() {
  std::string line;
  for (const auto& channel : Channels()) (line += channel.label.Name) += ';';
  return line;
}

// The exact fixed form is slow, and fuzzed logs repeat the same values over
// and over: keep what was worked out, within a bound.
const std::string& ExactField(double value, char separator) {
  // One map for each separator, keyed by the bits of the value, so 0.0 and -0.0 have separate
  // entries and a NaN can be found again.
  static std::unordered_map<std::uint64_t, std::string> known[2];
  auto& map = known[separator == ','];
  // Clearing comes before the lookup, so the reference returned stays valid for the caller until a
  // later call clears the map.
  if (map.size() >= 1'000'000) map.clear();
  const auto [at, added] = map.try_emplace(std::bit_cast<std::uint64_t>(value));
  if (added) at->second = FixedFormExact(value, separator);
  return at->second;
}

std::string ExpectedLine(const TelemetryRecord& record, char separator) {
  std::string line;
  for (const double value : record.Value) (line += ExactField(value, separator)) += ';';
  return line;
}

// Splits at CR LF; false when the text does not end in CR LF or holds a CR
// or LF anywhere else.
bool SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    // A lone CR at the very end leaves only one character to compare and fails as well. "a\r\nb"
    // yields the line "a" and then fails, because "b" has no line end.
    if (end == std::string_view::npos || text.compare(end, 2, "\r\n") != 0) return false;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return true;
}

std::string CheckCsv(const Loaded& loaded, char separator) {
  std::vector<std::string_view> lines;
  if (!SplitLines(loaded.csv, lines)) return "CSV text does not consist of lines ending in CR LF";
  if (lines.size() != loaded.report.beacons + 1) {
    return Mismatch("CSV lines vs beacons + 1", lines.size(), loaded.report.beacons + 1);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Every field is followed by ';', so the count of separators is the count of fields, provided
    // the line also ends in one.
    const auto fields = std::count(lines[i].begin(), lines[i].end(), ';');
    if (fields != ChannelCount || lines[i].empty() || lines[i].back() != ';') {
      return "CSV line " + std::to_string(i + 1) + " has not 39 fields each followed by ';'";
    }
  }
  if (lines[0] != ExpectedHeader()) return "CSV header line is not the channel captions";
  // Starts at 1 to pass over the header, hence records[i - 1].
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] != ExpectedLine(loaded.records[i - 1], separator)) {
      return "CSV line " + std::to_string(i + 1) +
             " is not the exact fixed form of its record: " + std::string(lines[i]);
    }
  }
  return {};
}

}  // namespace

std::string CheckLog(std::span<const std::uint8_t> log) {
  // Either separator: the input's length picks one, so both are exercised.
  const char separator = log.size() % 2 == 0 ? '.' : ',';
  MemoryByteSource whole(log);
  const Loaded loaded = Load(whole, separator);
  TrickleSource trickle(log);
  if (!SameLoad(loaded, Load(trickle, separator))) return "the result changes when the log arrives in small reads";
  const ReferenceLog ref = ReadReferenceLog(log);
  // A pass here is what lets the next two checks walk records and lines side by side.
  if (auto failure = CheckCounts(loaded, ref, log.size()); !failure.empty()) return failure;
  if (auto failure = CheckRecords(loaded, ref); !failure.empty()) return failure;
  return CheckCsv(loaded, separator);
}

}  // namespace qelta::fuzz
