#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "ingest/byte_source.h"
#include "ingest/kiss_framer.h"

namespace qelta {

enum class FrameOutcome {
  Complete,    // a frame and its closing FEND were read
  CutShort,    // the input ended inside a frame that had at least one byte
  EndOfInput,  // nothing more to read
};

// KISS frames pulled from a byte source, one at a time: the framer fed
// with the source's chunks.
class KissReader {
 public:
  // afterChunk, if given, runs after every chunk read from the source, so a
  // caller can answer its user even inside a long stretch without frames.
  explicit KissReader(ByteSource& source, std::function<void()> afterChunk = {});

  FrameOutcome ReadKissFrame();

  // The frame last read, as KissFramer describes it.
  std::span<const std::uint8_t> Data() const { return m_framer.Data(); }
  const FrameBuf& Buffer() const { return m_framer.Buffer(); }
  int FrameLen() const { return m_framer.FrameLen(); }
  FrameFault Fault() const { return m_framer.Fault(); }
  std::uint64_t FrameOffset() const { return m_framer.FrameOffset(); }
  std::uint64_t BytesRead() const { return m_framer.BytesRead(); }

 private:
  bool Refill();

  ByteSource& m_source;
  std::function<void()> m_afterChunk;
  std::unique_ptr<std::uint8_t[]> m_chunk;
  KissFramer m_framer;
};

}  // namespace qelta
