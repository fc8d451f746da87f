#pragma once

#include <string>

#include "export/atomic_file.h"
#include "export/background_worker.h"

namespace qelta {

// Passes the bytes on to another sink from a thread of its own, so that
// formatting the next lines and writing the last ones overlap. Write returns
// once the bytes are copied; an error of the target comes back from a later
// Write or from Finish. The target must outlive this sink.
class BackgroundSink final : public OutputSink {
 public:
  explicit BackgroundSink(OutputSink& target);

  void Write(std::string_view bytes) override;
  // Waits until every byte has reached the target; throws its error.
  void Finish() { m_worker.Finish(); }

 private:
  std::string m_chunk;
  BackgroundWorker<std::string> m_worker;
};

}  // namespace qelta
