#include "ingest/kiss_reader.h"

#include <algorithm>
#include <cstring>

namespace qelta {
namespace {

constexpr std::size_t ChunkSize = 1 << 20;
// The closing FEND takes the last position, so a frame carries 511 bytes.
constexpr int MaxData = FrameBuf::Size - 1;

const std::uint8_t* Find(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t byte) {
  return static_cast<const std::uint8_t*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
}

}  // namespace

KissReader::KissReader(ByteSource& source, std::function<void()> afterChunk)
    : m_source(source), m_afterChunk(std::move(afterChunk)), m_chunk(new std::uint8_t[ChunkSize]) {
  m_pos = m_end = m_chunk.get();
}

std::span<const std::uint8_t> KissReader::Data() const {
  return {m_frame.bytes.data(), static_cast<std::size_t>(m_dataLen)};
}

bool KissReader::Refill() {
  m_chunkOffset += static_cast<std::uint64_t>(m_end - m_chunk.get());
  const std::size_t n = m_source.Read({m_chunk.get(), ChunkSize});
  m_pos = m_chunk.get();
  m_end = m_pos + n;
  if (n > 0 && m_afterChunk) m_afterChunk();
  return n > 0;
}

bool KissReader::SkipToFend() {
  for (;;) {
    if (m_pos == m_end && !Refill()) return false;
    if (const std::uint8_t* fend = Find(m_pos, m_end, Fend)) {
      m_nextOffset = m_chunkOffset + static_cast<std::uint64_t>(fend - m_chunk.get());
      m_pos = fend + 1;
      return true;
    }
    m_pos = m_end;
  }
}

FrameOutcome KissReader::ReadKissFrame() {
  if (!m_opened && !SkipToFend()) return FrameOutcome::EndOfInput;
  m_opened = true;
  m_frameOffset = m_nextOffset;
  return Assemble();
}

void KissReader::Store(const std::uint8_t* bytes, int count) {
  const int room = MaxData - m_dataLen;
  const int kept = std::min(count, room);
  std::memcpy(m_frame.bytes.data() + m_dataLen, bytes, static_cast<std::size_t>(kept));
  m_dataLen += kept;
  if (kept < count) Fail(FrameFault::TooLong);
}

void KissReader::Fail(FrameFault fault) {
  if (m_fault == FrameFault::None) m_fault = fault;
}

// Undoes one escape: the byte after an FESC.
void KissReader::Unescape(std::uint8_t byte) {
  if (byte == Tfend || byte == Tfesc) {
    const std::uint8_t data = byte == Tfend ? Fend : Fesc;
    Store(&data, 1);
    m_escPending = false;
  } else if (byte == Fesc) {
    Fail(FrameFault::DamagedEscape);  // and this FESC starts a new escape
  } else {
    Fail(FrameFault::DamagedEscape);
    Store(&byte, 1);
    m_escPending = false;
  }
}

// Assembles the bytes after an opening FEND up to the closing one. Runs
// without FESC are copied whole; the pending escape never outlives a frame.
FrameOutcome KissReader::Assemble() {
  m_dataLen = 0;
  m_fault = FrameFault::None;
  m_escPending = false;
  bool anyByte = false;
  for (;;) {
    if (m_pos == m_end && !Refill()) {
      m_opened = false;
      return anyByte ? FrameOutcome::CutShort : FrameOutcome::EndOfInput;
    }
    const std::uint8_t* fend = Find(m_pos, m_end, Fend);
    const std::uint8_t* stop = fend ? fend : m_end;
    anyByte = anyByte || m_pos < stop;
    while (m_pos < stop) {
      const std::uint8_t* fesc = m_escPending ? m_pos : Find(m_pos, stop, Fesc);
      const std::uint8_t* plainEnd = fesc ? fesc : stop;
      Store(m_pos, static_cast<int>(plainEnd - m_pos));
      m_pos = plainEnd;
      if (m_pos == stop) break;
      const std::uint8_t byte = *m_pos++;
      if (m_escPending) {
        Unescape(byte);
      } else {
        m_escPending = true;  // byte is FESC
      }
    }
    if (fend) {
      if (m_escPending) Fail(FrameFault::DamagedEscape);
      m_frame.bytes[static_cast<std::size_t>(m_dataLen)] = Fend;
      m_frameLen = m_dataLen + 1;
      m_nextOffset = m_chunkOffset + static_cast<std::uint64_t>(fend - m_chunk.get());
      m_pos = fend + 1;
      return FrameOutcome::Complete;
    }
  }
}

}  // namespace qelta
