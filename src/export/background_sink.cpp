#include "export/background_sink.h"

namespace qelta {

BackgroundSink::BackgroundSink(OutputSink& target) : m_target(target), m_thread([this] { Run(); }) {}

BackgroundSink::~BackgroundSink() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void BackgroundSink::ThrowIfFailed() {
  if (m_error) std::rethrow_exception(m_error);
}

void BackgroundSink::Write(std::string_view bytes) {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return !m_hasPending || m_error; });
  ThrowIfFailed();
  m_pending.assign(bytes);
  m_hasPending = true;
  lock.unlock();
  m_changed.notify_all();
}

void BackgroundSink::Finish() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return (!m_hasPending && !m_writing) || m_error; });
  ThrowIfFailed();
}

void BackgroundSink::Run() {
  std::string chunk;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_hasPending || m_stop; });
    if (!m_hasPending) return;  // stopping with nothing left
    chunk.swap(m_pending);
    m_hasPending = false;
    m_writing = true;
    lock.unlock();
    m_changed.notify_all();
    std::exception_ptr error;
    if (!m_error) {
      try {
        m_target.Write(chunk);
      } catch (...) {
        error = std::current_exception();
      }
    }
    lock.lock();
    m_writing = false;
    if (error) m_error = error;
    m_changed.notify_all();
  }
}

}  // namespace qelta
