#include "cli/segmented_decode.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "export/csv_writer.h"

namespace qelta::cli {
namespace {

struct SegmentResult {
  std::vector<char> csv;  // storage; the segment's lines are its first csvSize bytes
  std::size_t csvSize = 0;
  std::string rejections;
  LoadReport report;
};

// storage is an earlier segment's, handed round so that its memory is reused
// rather than asked of the system (and cleared by it) again.
SegmentResult DecodeSegment(const LogFile& log, const LogSegment& segment, char separator,
                            const RejectionText& rejectionText, std::vector<char> storage) {
  SegmentResult result;
  // A CSV line per beacon is about 1.5 times its frame; room for more than
  // that spares growing the text.
  const auto room = static_cast<std::size_t>(segment.end - segment.begin) * 2;
  if (storage.size() < room) storage.resize(room);
  CsvText csv(std::move(storage), separator);
  LoadHooks hooks;
  hooks.onBeacon = [&csv](const TelemetryRecord& record) { csv.WriteRecord(record); };
  if (rejectionText) {
    hooks.onRejected = [&](RejectedFrame frame) {
      frame.offset += segment.begin;
      result.rejections += rejectionText(frame);
    };
  }
  FileRangeSource source(log, segment.begin, segment.end);
  result.report = LoadLog(source, hooks);
  result.csvSize = csv.Text().size();
  result.csv = csv.ReleaseStorage();
  return result;
}

void Add(LoadReport& total, const LoadReport& part) {
  total.framesRead += part.framesRead;
  total.beacons += part.beacons;
  for (std::size_t v = 0; v < total.byVerdict.size(); ++v) total.byVerdict[v] += part.byVerdict[v];
}

// Segments finished by the workers, handed to the writer in log order.
class OrderedResults {
 public:
  explicit OrderedResults(std::size_t ahead) : m_ahead(ahead) {}

  // Blocks a worker while it is too far ahead of the writer; false once the
  // whole decode is being given up.
  bool WaitForTurn(std::size_t index) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return index < m_taken + m_ahead || m_error; });
    return !m_error;
  }
  void Put(std::size_t index, SegmentResult result) {
    std::lock_guard lock(m_mutex);
    m_done.emplace(index, std::move(result));
    m_changed.notify_all();
  }
  void Fail(std::exception_ptr error) {
    std::lock_guard lock(m_mutex);
    if (!m_error) m_error = error;
    m_changed.notify_all();
  }
  // Storage of a segment already written, or none.
  std::vector<char> TakeSpare() {
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) return {};
    std::vector<char> spare = std::move(m_spare.back());
    m_spare.pop_back();
    return spare;
  }
  void GiveBack(std::vector<char> buffer) {
    std::lock_guard lock(m_mutex);
    m_spare.push_back(std::move(buffer));
  }
  // The next segment in log order; throws the first error of any worker.
  SegmentResult TakeNext() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_done.count(m_taken) || m_error; });
    if (m_error) std::rethrow_exception(m_error);
    SegmentResult result = std::move(m_done.at(m_taken));
    m_done.erase(m_taken++);
    m_changed.notify_all();
    return result;
  }

 private:
  std::size_t m_ahead;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<std::size_t, SegmentResult> m_done;
  std::vector<std::vector<char>> m_spare;
  std::size_t m_taken = 0;
  std::exception_ptr m_error;
};

}  // namespace

LoadReport DecodeSegments(const LogFile& log, const std::vector<LogSegment>& segments, unsigned workers,
                          OutputSink& sink, char decimalSeparator, const RejectionText& rejectionText,
                          const std::function<void(std::string_view)>& report) {
  OrderedResults results(std::max(workers, 1u) + 1);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < segments.size(); i = next++) {
      if (!results.WaitForTurn(i)) return;
      try {
        results.Put(i, DecodeSegment(log, segments[i], decimalSeparator, rejectionText, results.TakeSpare()));
      } catch (...) {
        results.Fail(std::current_exception());
        return;
      }
    }
  };
  std::vector<std::jthread> threads;
  for (unsigned w = 0; w < std::max(workers, 1u); ++w) threads.emplace_back(work);

  LoadReport total;
  try {
    for (std::size_t i = 0; i < segments.size(); ++i) {
      SegmentResult result = results.TakeNext();
      sink.Write({result.csv.data(), result.csvSize});
      if (!result.rejections.empty()) report(result.rejections);
      Add(total, result.report);
      results.GiveBack(std::move(result.csv));
    }
  } catch (...) {
    results.Fail(std::current_exception());  // stops the workers; the jthreads join
    throw;
  }
  total.bytesRead = log.Size();
  return total;
}

}  // namespace qelta::cli
