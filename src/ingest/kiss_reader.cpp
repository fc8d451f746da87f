#include "ingest/kiss_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qelta {
namespace {

constexpr std::size_t ChunkSize = 128 << 10;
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

void KissReader::StoreByte(std::uint8_t byte) {
  if (m_dataLen < MaxData) {
    m_frame.bytes[static_cast<std::size_t>(m_dataLen++)] = byte;
  } else {
    Fail(FrameFault::TooLong);
  }
}

void KissReader::Fail(FrameFault fault) {
  if (m_fault == FrameFault::None) m_fault = fault;
}

// Undoes one escape: the byte after an FESC.
void KissReader::Unescape(std::uint8_t byte) {
  if (byte == Tfend || byte == Tfesc) {
    StoreByte(byte == Tfend ? Fend : Fesc);
    m_escPending = false;
  } else if (byte == Fesc) {
    Fail(FrameFault::DamagedEscape);  // and this FESC starts a new escape
  } else {
    Fail(FrameFault::DamagedEscape);
    StoreByte(byte);
    m_escPending = false;
  }
}

namespace {

// Sixteen bytes as one vector (GCC's vector extension: one compare per
// lane on any target, SSE2 on x86-64).
using Lanes = std::uint8_t __attribute__((vector_size(16)));

// Where the first FEND or FESC lies in the word, or 16 if none does.
int FirstSpecial(Lanes word) {
  const Lanes special = (word == Fend) | (word == Fesc);  // 0xFF in each such lane
  std::uint64_t halves[2];
  std::memcpy(halves, &special, 16);
  if ((halves[0] | halves[1]) == 0) return 16;
  return halves[0] ? std::countr_zero(halves[0]) / 8 : 8 + std::countr_zero(halves[1]) / 8;
}

}  // namespace

// Stores the plain bytes from m_pos up to the first FEND or FESC in the
// chunk (or its end) and stops there. Sixteen bytes are scanned and stored
// at a time while the frame buffer has room for them all; the rest goes
// through Store, which drops what does not fit.
[[gnu::always_inline]] inline void KissReader::CopyPlain() {
  // Locals, as stores through the byte buffer could alias the members.
  const std::uint8_t* p = m_pos;
  const std::uint8_t* const end = m_end;
  std::uint8_t* const frame = m_frame.bytes.data();
  int dataLen = m_dataLen;
  while (end - p >= 16 && dataLen <= MaxData - 16) {
    Lanes word;
    std::memcpy(&word, p, 16);
    std::memcpy(frame + dataLen, &word, 16);
    const int plain = FirstSpecial(word);
    if (plain < 16) {
      m_pos = p + plain;
      m_dataLen = dataLen + plain;
      return;
    }
    p += 16;
    dataLen += 16;
  }
  m_dataLen = dataLen;
  const std::uint8_t* stop = Find(p, end, Fend);
  if (!stop) stop = end;
  if (const std::uint8_t* fesc = Find(p, stop, Fesc)) stop = fesc;
  Store(p, static_cast<int>(stop - p));
  m_pos = stop;
}

// Assembles the bytes after an opening FEND up to the closing one. The
// pending escape never outlives a frame.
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
    if (!m_escPending) {
      const std::uint8_t* const from = m_pos;
      CopyPlain();
      anyByte = anyByte || m_pos != from;
      if (m_pos == m_end) continue;
    }
    const std::uint8_t byte = *m_pos;
    if (byte == Fend) {
      if (m_escPending) Fail(FrameFault::DamagedEscape);
      m_frame.bytes[static_cast<std::size_t>(m_dataLen)] = Fend;
      m_frameLen = m_dataLen + 1;
      m_nextOffset = m_chunkOffset + static_cast<std::uint64_t>(m_pos - m_chunk.get());
      ++m_pos;
      return FrameOutcome::Complete;
    }
    ++m_pos;
    anyByte = true;
    if (m_escPending) {
      Unescape(byte);
    } else {
      m_escPending = true;  // byte is FESC
    }
  }
}

}  // namespace qelta
