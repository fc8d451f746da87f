#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace qelta {

// Hands items to a thread of its own, one at a time: Submit waits only while
// the previous item is still waiting to be taken. Items are swapped, not
// copied, so their buffers go round and are reused. An exception of the
// consumer comes back from a later Submit or from Finish; after it nothing
// more is consumed.
template <typename Item>
class BackgroundWorker {
 public:
  // consume must leave the item empty but may keep its capacity.
  explicit BackgroundWorker(std::function<void(Item&)> consume)
      : m_consume(std::move(consume)), m_thread([this] { Run(); }) {}

  ~BackgroundWorker() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Takes item's contents; item gets back an empty one.
  void Submit(Item& item) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_hasPending || m_error; });
    if (m_error) std::rethrow_exception(m_error);
    std::swap(m_pending, item);
    m_hasPending = true;
    lock.unlock();
    m_changed.notify_all();
  }

  // Waits until every submitted item has been consumed.
  void Finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return (!m_hasPending && !m_busy) || m_error; });
    if (m_error) std::rethrow_exception(m_error);
  }

 private:
  void Run() {
    Item item{};
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_hasPending || m_stop; });
      if (!m_hasPending) return;
      std::swap(item, m_pending);
      m_hasPending = false;
      m_busy = true;
      lock.unlock();
      m_changed.notify_all();
      std::exception_ptr error;
      try {
        if (!m_failed) m_consume(item);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      m_busy = false;
      if (error) {
        m_error = error;
        m_failed = true;
      }
      m_changed.notify_all();
    }
  }

  std::function<void(Item&)> m_consume;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  Item m_pending{};
  bool m_hasPending = false;
  bool m_busy = false;
  bool m_stop = false;
  bool m_failed = false;  // read by the worker only
  std::exception_ptr m_error;
  std::thread m_thread;
};

}  // namespace qelta
