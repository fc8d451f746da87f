/*
 * Reads a log on a background thread and passes its beacons in batches, through a bounded queue,
 * to the thread that calls Drain. One mutex and one condition variable serve both sides: the
 * reader waits while the queue is full, the taker while it is empty. An error in reading is kept
 * and rethrown by Drain after the batches already queued have reached the sink.
 */
#include "archive/log_read_ahead.h"

#include <utility>

namespace qelta::archive {
namespace {

constexpr std::size_t BatchBeacons = 4096;
// About 17 MB of frames waiting at most.
constexpr std::size_t MaxBatchesWaiting = 32;

// Thrown through the loader to end the reading early.
struct Stopped {};

}  // namespace

LogReadAhead::LogReadAhead(std::string path) : m_path(std::move(path)), m_thread([this] { Read(); }) {}

LogReadAhead::~LogReadAhead() {
  {
    // Although m_stop is atomic, it is set under the mutex: otherwise Hand could test it, miss the
    // notification and then wait forever, and the join with it.
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void LogReadAhead::Read() {
  Batch batch;
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord& record) {
    if (m_stop) throw Stopped{};
    // Frames are noted by offset, not pointer, since the bytes may move as the batch grows. The
    // start is taken before the insert: two frames of 100 bytes start at 0 and 100.
    batch.found.push_back({batch.bytes.size(), frame.bytes.size(), record.Value[3], frame.offset, frame.receivedMs});
    batch.bytes.insert(batch.bytes.end(), frame.bytes.begin(), frame.bytes.end());
    if (batch.found.size() == BatchBeacons) Hand(std::exchange(batch, Batch{}));
  };
  // A long run of other stations' frames is no reason to keep on.
  hooks.afterChunk = [this] {
    if (m_stop) throw Stopped{};
  };
  LoadReport report;
  std::exception_ptr error;
  try {
    report = LoadLog(m_path, hooks);
    // The last, short batch: 5000 beacons make one of 4096 and one of 904.
    if (!batch.found.empty()) Hand(std::move(batch));
  } catch (const Stopped&) {
  } catch (...) {
    error = std::current_exception();
  }
  {
    const std::lock_guard lock(m_mutex);
    m_report = report;
    m_error = error;
    m_done = true;
  }
  m_changed.notify_all();
}

void LogReadAhead::Hand(Batch&& batch) {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_stop || m_ready.size() < MaxBatchesWaiting; });
  if (m_stop) throw Stopped{};
  m_ready.push_back(std::move(batch));
  lock.unlock();
  m_changed.notify_all();
}

std::optional<LogReadAhead::Batch> LogReadAhead::Take() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_done || !m_ready.empty(); });
  // Being done does not end the taking while batches are still queued; only an empty queue does.
  if (m_ready.empty()) return std::nullopt;
  Batch batch = std::move(m_ready.front());
  m_ready.pop_front();
  lock.unlock();
  m_changed.notify_all();
  return batch;
}

LoadReport LogReadAhead::Drain(const ReceptionSink& sink) {
  while (std::optional<Batch> batch = Take()) {
    // The frames given to sink point into this batch and are gone once the next one is taken.
    const std::span<const std::uint8_t> bytes(batch->bytes);
    for (const Found& f : batch->found)
      sink(Reception{bytes.subspan(f.start, f.length), f.satTime, f.offset, f.receivedMs});
  }
  const std::lock_guard lock(m_mutex);
  if (m_error) std::rethrow_exception(m_error);
  return m_report;
}

}  // namespace qelta::archive
