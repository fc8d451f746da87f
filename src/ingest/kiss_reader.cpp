/*
 * Turns a pull for one frame into as many chunk reads as it takes, asking the framer first and the
 * source only when the framer runs dry.
 */
#include "ingest/kiss_reader.h"

namespace qelta {
namespace {

constexpr std::size_t ChunkSize = 128 << 10;

}  // namespace

KissReader::KissReader(ByteSource& source, std::function<void()> afterChunk)
    : m_source(source), m_afterChunk(std::move(afterChunk)), m_chunk(new std::uint8_t[ChunkSize]) {}

bool KissReader::Refill() {
  const std::size_t n = m_source.Read({m_chunk.get(), ChunkSize});
  if (n == 0) return false;
  m_framer.Push({m_chunk.get(), n});
  if (m_afterChunk) m_afterChunk();
  return true;
}

FrameOutcome KissReader::ReadKissFrame() {
  for (;;) {
    if (m_framer.Next()) return FrameOutcome::Complete;
    // Next has just returned false, so the framer is done with m_chunk and Refill may overwrite
    // it.
    if (!Refill()) return m_framer.Finish() ? FrameOutcome::CutShort : FrameOutcome::EndOfInput;
  }
}

}  // namespace qelta
