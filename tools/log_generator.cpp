#include "log_generator.h"

#include "pass_model.h"
#include "station_traffic.h"

namespace qelta::genlog {
namespace {

using framegen::Bytes;

constexpr std::uint8_t Fend = 0xC0;
constexpr std::uint8_t Tfend = 0xDC;
constexpr std::size_t ChunkBytes = 1 << 20;
constexpr std::uint64_t AwkwardSpacing = 20;  // normal frames between awkward ones
// Awkward kinds in the order they are mixed in; joints sit between frames.
constexpr AwkwardKind AwkwardCycle[AwkwardKindCount] = {
    AwkwardKind::SsidOne,         AwkwardKind::SharedFend,  AwkwardKind::KissPort1,     AwkwardKind::DestinationNotJ,
    AwkwardKind::BackToBackFends, AwkwardKind::ShortBeacon, AwkwardKind::DamagedEscape, AwkwardKind::TooLong,
};

class LogWriter {
 public:
  LogWriter(const GenOptions& options, const ChunkSink& sink)
      : m_options(options),
        m_sink(sink),
        m_model(options.seed),
        m_traffic(options.seed),
        m_schedule(options.seed ^ 0x0DDBA11C0FFEE5EDULL) {
    m_buffer.reserve(ChunkBytes + 4096);
  }

  LogTally Run();

 private:
  void WriteOthers();
  void WriteBeacon();
  void WriteFrame(const Bytes& frame);
  void WriteWire(const Bytes& wire);
  void MaybeAwkward();
  void WriteAwkward(int index);
  void Flush();

  const GenOptions& m_options;
  const ChunkSink& m_sink;
  PassModel m_model;
  StationTraffic m_traffic;
  SplitMix64 m_schedule;
  LogTally m_tally;
  Bytes m_buffer;
  std::uint64_t m_normalFrames = 0;
  int m_nextAwkward = 0;
  bool m_shareNextFend = false;
  bool m_rawTfendNext = false;
};

LogTally LogWriter::Run() {
  if (m_options.awkward) {
    WriteWire(NoiseBeforeFirstFend());
    m_tally.noiseBytes = m_buffer.size();
  }
  for (std::uint64_t b = 0; b < m_options.beacons; ++b) {
    WriteOthers();
    WriteBeacon();
  }
  if (m_options.awkward) {
    // Short logs still get every kind once.
    while (m_nextAwkward < AwkwardKindCount) WriteAwkward(m_nextAwkward++);
    WriteWire(CutShortBeacon(EncodeBeacon(m_model.NextBeacon())));
    ++m_tally.cutShort;
  }
  Flush();
  return m_tally;
}

// A geometric number of frames with the requested mean.
void LogWriter::WriteOthers() {
  const double p = m_options.othersRatio / (1.0 + m_options.othersRatio);
  while (m_schedule.Chance(p)) {
    WriteFrame(m_traffic.NextFrame(m_model.UtcSeconds()));
    ++m_tally.otherStations;
  }
}

void LogWriter::WriteBeacon() {
  framegen::InfoField info = EncodeBeacon(m_model.NextBeacon());
  if (m_rawTfendNext) {
    // A plain 0xDC in the frame after a damaged escape: a reader that lets
    // the broken escape linger would take it as the escape's end.
    info[3] = Tfend;
    m_rawTfendNext = false;
  }
  WriteFrame(framegen::BeaconFrame(info));
  ++m_tally.beacons;
}

void LogWriter::WriteFrame(const Bytes& frame) {
  if (!m_shareNextFend) m_buffer.push_back(Fend);
  m_shareNextFend = false;
  framegen::AppendKissEscaped(m_buffer, frame);
  m_buffer.push_back(Fend);
  ++m_normalFrames;
  MaybeAwkward();
  if (m_buffer.size() >= ChunkBytes) Flush();
}

void LogWriter::WriteWire(const Bytes& wire) {
  // A shared FEND: drop the opening FEND, the previous frame's closing one serves.
  const bool skipFend = m_shareNextFend && !wire.empty() && wire.front() == Fend;
  m_buffer.insert(m_buffer.end(), wire.begin() + (skipFend ? 1 : 0), wire.end());
  m_shareNextFend = false;
}

void LogWriter::MaybeAwkward() {
  if (!m_options.awkward || m_normalFrames % AwkwardSpacing != 0) return;
  WriteAwkward(m_nextAwkward++);
}

// The index-th awkward case of the log: the cycle's kinds in turn, each
// kind's sizes alternating from one round to the next.
void LogWriter::WriteAwkward(int index) {
  const AwkwardKind kind = AwkwardCycle[index % AwkwardKindCount];
  ++m_tally.awkward[static_cast<std::size_t>(kind)];
  if (kind == AwkwardKind::SharedFend) {
    m_shareNextFend = true;
  } else if (kind == AwkwardKind::BackToBackFends) {
    m_buffer.insert(m_buffer.end(), ExtraFendRun, Fend);
  } else {
    WriteWire(AwkwardFrame(kind, EncodeBeacon(m_model.NextBeacon()), index / AwkwardKindCount));
    if (kind == AwkwardKind::DamagedEscape) m_rawTfendNext = true;
  }
}

void LogWriter::Flush() {
  m_tally.bytes += m_buffer.size();
  if (!m_buffer.empty()) m_sink(m_buffer);
  m_buffer.clear();
}

}  // namespace

LogTally GenerateLog(const GenOptions& options, const ChunkSink& sink) { return LogWriter(options, sink).Run(); }

}  // namespace qelta::genlog
