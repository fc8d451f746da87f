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
#include <functional>
#include <memory>
#include <span>

#include "ingest/byte_source.h"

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

enum class FrameOutcome {
  Complete,    // a frame and its closing FEND were read
  CutShort,    // the input ended inside a frame that had at least one byte
  EndOfInput,  // nothing more to read
};

// What was wrong with a complete frame's bytes, if anything.
enum class FrameFault {
  None,
  DamagedEscape,  // FESC followed by something other than TFEND or TFESC
  TooLong,        // more than 511 bytes before the closing FEND
};

class KissReader {
 public:
  // afterChunk, if given, runs after every chunk read from the source, so a
  // caller can answer its user even inside a long stretch without frames.
  explicit KissReader(ByteSource& source, std::function<void()> afterChunk = {});

  FrameOutcome ReadKissFrame();

  // The frame last read: its unescaped bytes, positions 1 to FrameLen() - 1.
  // For a too-long frame only the first 511 bytes are kept.
  std::span<const std::uint8_t> Data() const;
  const FrameBuf& Buffer() const { return m_frame; }
  // Position of the closing FEND of the frame last completed (1 for an
  // empty frame).
  int FrameLen() const { return m_frameLen; }
  FrameFault Fault() const { return m_fault; }
  // Byte offset in the input of the FEND that opened the frame last read.
  std::uint64_t FrameOffset() const { return m_frameOffset; }
  std::uint64_t BytesRead() const { return m_chunkOffset + static_cast<std::uint64_t>(m_pos - m_chunk.get()); }

 private:
  bool Refill();
  bool SkipToFend();
  FrameOutcome Assemble();
  void CopyPlain();
  void Store(const std::uint8_t* bytes, int count);
  void StoreByte(std::uint8_t byte);
  void Unescape(std::uint8_t byte);
  void Fail(FrameFault fault);

  ByteSource& m_source;
  std::function<void()> m_afterChunk;
  std::unique_ptr<std::uint8_t[]> m_chunk;
  const std::uint8_t* m_pos = nullptr;
  const std::uint8_t* m_end = nullptr;
  std::uint64_t m_chunkOffset = 0;  // input offset of m_chunk[0]
  bool m_opened = false;            // a FEND has opened the next frame

  FrameBuf m_frame;
  int m_dataLen = 0;
  int m_frameLen = 0;
  FrameFault m_fault = FrameFault::None;
  bool m_escPending = false;
  std::uint64_t m_frameOffset = 0;
  std::uint64_t m_nextOffset = 0;  // offset of the FEND that opened the next frame
};

}  // namespace qelta
