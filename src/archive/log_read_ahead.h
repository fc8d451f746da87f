#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_types.h"
#include "ingest/log_loader.h"

namespace qelta::archive {

// A KISS log read and decoded on a thread of its own, from the moment it is
// made, while the archive's thread looks up and writes what came before: an
// add takes about as long as the slower of the two, not their sum. What is
// read but not yet taken is bounded, so a huge log does not pile up in
// memory behind a slow archive.
class LogReadAhead {
 public:
  explicit LogReadAhead(std::string path);
  // Stops the reading (a log found archived already, a failed add) and
  // waits for the thread.
  ~LogReadAhead();
  LogReadAhead(const LogReadAhead&) = delete;
  LogReadAhead& operator=(const LogReadAhead&) = delete;

  // Hands every beacon to sink as a reception, in log order, then returns
  // the loader's report; throws what reading threw. Once only.
  LoadReport Drain(const ReceptionSink& sink);

 private:
  struct Found {
    std::size_t start = 0, length = 0;  // of its frame in the batch's bytes
    double satTime = 0;
    std::uint64_t offset = 0;
    std::optional<std::int64_t> receivedMs;
  };
  struct Batch {
    std::vector<std::uint8_t> bytes;
    std::vector<Found> found;
  };

  void Read();
  void Hand(Batch&& batch);
  std::optional<Batch> Take();

  std::string m_path;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Batch> m_ready;
  bool m_done = false;  // no batch follows those ready
  std::atomic<bool> m_stop = false;
  std::exception_ptr m_error;
  LoadReport m_report;
  std::thread m_thread;  // last: starts once everything above is made
};

}  // namespace qelta::archive
