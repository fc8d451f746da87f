/*
 * Copies each write into a reused buffer and swaps it with the worker, which writes and clears it.
 */
#include "export/background_sink.h"

namespace qelta {

BackgroundSink::BackgroundSink(OutputSink& target)
    : m_worker([&target](std::string& chunk) {
        target.Write(chunk);
        chunk.clear();
      }) {}

void BackgroundSink::Write(std::string_view bytes) {
  m_chunk.assign(bytes);
  m_worker.Submit(m_chunk);
}

}  // namespace qelta
