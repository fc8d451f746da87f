#pragma once

// KISS framing. A log is the byte stream a KISS TNC delivered:
//
//   FEND <frame bytes, escaped> FEND <frame bytes, escaped> FEND ...
//
// FEND (0xC0) delimits frames; a FEND that closes one frame also opens the
// next. Inside a frame, FESC TFEND stands for a data byte 0xC0 and FESC
// TFESC for a data byte 0xDB. Bytes before the first FEND are line noise.
// Two FENDs in a row make an empty frame (TNCs send them to resynchronise).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qelta {

inline constexpr std::uint8_t Fend = 0xC0;
inline constexpr std::uint8_t Fesc = 0xDB;
inline constexpr std::uint8_t Tfend = 0xDC;
inline constexpr std::uint8_t Tfesc = 0xDD;

// The frame buffer: positions 1 to 512, position 1 being the KISS command
// byte. A frame's unescaped bytes fill positions 1 to FrameLen - 1 and its
// closing FEND position FrameLen, so a frame may carry 511 bytes.
struct FrameBuf {
  static constexpr int Size = 512;
  std::array<std::uint8_t, Size> bytes{};
  std::uint8_t At(int position) const { return bytes[static_cast<std::size_t>(position - 1)]; }
};

// What was wrong with a complete frame's bytes, if anything.
enum class FrameFault {
  None,
  DamagedEscape,  // FESC followed by something other than TFEND or TFESC
  TooLong,        // more than 511 bytes before the closing FEND
};

// Frames out of bytes that arrive in pieces of any size: a frame, even an
// escape, may be split between pieces. Whatever the cuts, the frames, their
// offsets and faults are those of one pass over the whole input. Memory is
// the frame buffer alone, whatever the input.
//
//   framer.Push(piece);
//   while (framer.Next()) { ... Data(), Fault(), FrameOffset() ... }
//   ...
//   if (framer.Finish()) { ... the cut-short frame ... }
class KissFramer {
 public:
  // The next piece of input; it must stay valid until Next returns false.
  // Call only once Next has returned false for the piece before.
  void Push(std::span<const std::uint8_t> piece);

  // True when a frame was completed; false when the piece is used up.
  bool Next();

  // The input has ended (or its connection was lost): true when it ended
  // inside a frame that had at least one byte, which Data() and
  // FrameOffset() then describe as far as it came. Bytes pushed afterwards
  // are new input, noise until their first FEND; offsets go on counting.
  bool Finish();

  // The frame last completed: its unescaped bytes, positions 1 to
  // FrameLen() - 1. For a too-long frame only the first 511 bytes are kept.
  std::span<const std::uint8_t> Data() const { return {m_frame.bytes.data(), static_cast<std::size_t>(m_dataLen)}; }
  const FrameBuf& Buffer() const { return m_frame; }
  // Position of the closing FEND of the frame last completed (1 for an
  // empty frame).
  int FrameLen() const { return m_frameLen; }
  FrameFault Fault() const { return m_fault; }
  // Byte offset in the input of the FEND that opened the frame last read.
  std::uint64_t FrameOffset() const { return m_frameOffset; }
  // Bytes of input taken so far.
  std::uint64_t BytesRead() const { return m_pieceOffset + static_cast<std::uint64_t>(m_pos - m_begin); }
  // Whether a FEND has opened a frame not yet closed, and where that FEND
  // lies: the raw bytes of the frame being assembled begin there.
  bool InFrame() const { return m_opened; }
  std::uint64_t OpenFendOffset() const { return m_frameDone ? m_nextOffset : m_frameOffset; }

 private:
  bool SkipToFend();
  void StartFrame();
  bool Assemble();
  void CopyPlain();
  void Store(const std::uint8_t* bytes, int count);
  void StoreByte(std::uint8_t byte);
  void Unescape(std::uint8_t byte);
  void Fail(FrameFault fault);
  std::uint64_t OffsetOf(const std::uint8_t* at) const {
    return m_pieceOffset + static_cast<std::uint64_t>(at - m_begin);
  }

  const std::uint8_t* m_begin = nullptr;
  const std::uint8_t* m_pos = nullptr;
  const std::uint8_t* m_end = nullptr;
  std::uint64_t m_pieceOffset = 0;  // input offset of m_begin

  bool m_opened = false;     // a FEND has opened a frame
  bool m_frameDone = false;  // the frame on offer was completed; the next one starts at m_nextOffset
  bool m_anyByte = false;    // the frame being assembled has had a byte after its FEND
  bool m_escPending = false;
  FrameBuf m_frame;
  int m_dataLen = 0;
  int m_frameLen = 0;
  FrameFault m_fault = FrameFault::None;
  std::uint64_t m_frameOffset = 0;
  std::uint64_t m_nextOffset = 0;  // offset of the FEND that opened the next frame
};

}  // namespace qelta
