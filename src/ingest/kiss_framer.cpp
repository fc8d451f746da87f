#include "ingest/kiss_framer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qelta {
namespace {

// The closing FEND takes the last position, so a frame carries 511 bytes.
constexpr int MaxData = FrameBuf::Size - 1;

const std::uint8_t* Find(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t byte) {
  return static_cast<const std::uint8_t*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
}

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

void KissFramer::Push(std::span<const std::uint8_t> piece) {
  m_pieceOffset += static_cast<std::uint64_t>(m_end - m_begin);
  m_begin = m_pos = piece.data();
  m_end = m_begin + piece.size();
}

bool KissFramer::Next() {
  if (m_frameDone) {
    // The FEND that closed the frame on offer opened this one.
    m_frameDone = false;
    m_frameOffset = m_nextOffset;
    StartFrame();
  } else if (!m_opened && !SkipToFend()) {
    return false;
  }
  return Assemble();
}

bool KissFramer::Finish() {
  const bool cut = m_opened && !m_frameDone && m_anyByte;
  m_opened = false;
  m_frameDone = false;
  m_anyByte = false;
  m_pos = m_end;
  return cut;
}

bool KissFramer::SkipToFend() {
  const std::uint8_t* fend = Find(m_pos, m_end, Fend);
  if (!fend) {
    m_pos = m_end;
    return false;
  }
  m_opened = true;
  m_frameOffset = OffsetOf(fend);
  m_pos = fend + 1;
  StartFrame();
  return true;
}

// The pending escape never outlives a frame.
void KissFramer::StartFrame() {
  m_dataLen = 0;
  m_fault = FrameFault::None;
  m_escPending = false;
  m_anyByte = false;
}

void KissFramer::Store(const std::uint8_t* bytes, int count) {
  const int room = MaxData - m_dataLen;
  const int kept = std::min(count, room);
  std::memcpy(m_frame.bytes.data() + m_dataLen, bytes, static_cast<std::size_t>(kept));
  m_dataLen += kept;
  if (kept < count) Fail(FrameFault::TooLong);
}

void KissFramer::StoreByte(std::uint8_t byte) {
  if (m_dataLen < MaxData) {
    m_frame.bytes[static_cast<std::size_t>(m_dataLen++)] = byte;
  } else {
    Fail(FrameFault::TooLong);
  }
}

void KissFramer::Fail(FrameFault fault) {
  if (m_fault == FrameFault::None) m_fault = fault;
}

// Undoes one escape: the byte after an FESC.
void KissFramer::Unescape(std::uint8_t byte) {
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

// Stores the plain bytes from m_pos up to the first FEND or FESC in the
// piece (or its end) and stops there. Sixteen bytes are scanned and stored
// at a time while the frame buffer has room for them all; the rest goes
// through Store, which drops what does not fit.
[[gnu::always_inline]] inline void KissFramer::CopyPlain() {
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

// Assembles bytes after the opening FEND up to the closing one, or to the
// end of the piece.
bool KissFramer::Assemble() {
  bool anyByte = m_anyByte;
  for (;;) {
    if (m_pos == m_end) {
      m_anyByte = anyByte;
      return false;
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
      m_nextOffset = OffsetOf(m_pos);
      ++m_pos;
      m_frameDone = true;
      m_anyByte = anyByte;
      return true;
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
