#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "export/atomic_file.h"

namespace qelta {

// Passes the bytes on to another sink from a thread of its own, so that
// formatting the next lines and writing the last ones overlap. Write returns
// once the bytes are copied; an error of the target comes back from a later
// Write or from Finish. The target must outlive this sink.
class BackgroundSink final : public OutputSink {
 public:
  explicit BackgroundSink(OutputSink& target);
  ~BackgroundSink() override;
  BackgroundSink(const BackgroundSink&) = delete;
  BackgroundSink& operator=(const BackgroundSink&) = delete;

  void Write(std::string_view bytes) override;
  // Waits until every byte has reached the target; throws its error.
  void Finish();

 private:
  void Run();
  void ThrowIfFailed();

  OutputSink& m_target;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_pending;
  bool m_hasPending = false;
  bool m_writing = false;
  bool m_stop = false;
  std::exception_ptr m_error;
  std::thread m_thread;
};

}  // namespace qelta
