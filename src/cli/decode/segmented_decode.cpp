#include "cli/decode/segmented_decode.h"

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
  TextStorage csv;  // the segment's lines are its first csvSize bytes
  std::size_t csvSize = 0;
  std::string rejections;
  LoadReport report;
};

// storage is an earlier segment's, handed round so that its memory is reused
// rather than asked of the system (and cleared by it) again.
SegmentResult DecodeSegment(const LogFile& log, const LogSegment& segment, const CsvOptions& options,
                            TextStorage storage) {
  SegmentResult result;
  // A CSV line per beacon is about 1.5 times its frame; room for more than
  // that spares growing the text.
  const auto room = static_cast<std::size_t>(segment.end - segment.begin) * 2;
  storage.Grow(room, 0);
  CsvText csv(std::move(storage), options.decimalSeparator);
  LoadHooks hooks;
  if (options.receptionColumn) {
    hooks.onBeaconFrame = [&csv](const BeaconFrame& frame, const TelemetryRecord& record) {
      csv.WriteRecord(record, frame.receivedMs);
    };
  } else {
    hooks.onBeacon = [&csv](const TelemetryRecord& record) { csv.WriteRecord(record); };
  }
  if (options.rejectionText) {
    hooks.onRejected = [&](RejectedFrame frame) {
      frame.offset += segment.begin;
      result.rejections += options.rejectionText(frame);
    };
  }
  if (options.timestampText) {
    hooks.onTimestamp = [&](std::uint64_t offset, std::optional<std::int64_t> ms) {
      result.rejections += options.timestampText(offset + segment.begin, ms);
    };
  }
  FileRangeSource source(log, segment.begin, segment.end);
  result.report = LoadLog(source, hooks, segment.timeBefore);
  result.csvSize = csv.Text().size();
  result.csv = csv.ReleaseStorage();
  return result;
}

void Add(LoadReport& total, const LoadReport& part) {
  total.framesRead += part.framesRead;
  total.timestamps += part.timestamps;
  total.beacons += part.beacons;
  for (std::size_t v = 0; v < total.byVerdict.size(); ++v) total.byVerdict[v] += part.byVerdict[v];
}

// Finished segments, written in log order by whichever worker hands in the
// one next in turn: it writes that one and every finished one after it,
// while the other workers go on decoding. No thread only waits to write.
class OrderedWriter {
 public:
  OrderedWriter(OutputSink& sink, const std::function<void(std::string_view)>& report, std::size_t ahead)
      : m_sink(sink), m_report(report), m_ahead(ahead) {}

  // Blocks a worker while it is too far ahead of the writing; false once
  // the whole decode is being given up.
  bool WaitForTurn(std::size_t index) {
    std::unique_lock lock(m_mutex);
    m_written.wait(lock, [&] { return index < m_next + m_ahead || m_error; });
    return !m_error;
  }

  void HandIn(std::size_t index, SegmentResult result) {
    std::unique_lock lock(m_mutex);
    m_done.emplace(index, std::move(result));
    if (m_writing) return;  // the worker writing now will take it in turn
    m_writing = true;
    while (!m_error && m_done.count(m_next)) {
      SegmentResult next = std::move(m_done.at(m_next));
      m_done.erase(m_next);
      lock.unlock();
      try {
        m_sink.Write({next.csv.bytes.get(), next.csvSize});
        if (!next.rejections.empty()) m_report(next.rejections);
      } catch (...) {
        lock.lock();
        FailLocked(std::current_exception());
        break;
      }
      lock.lock();
      Add(m_total, next.report);
      m_spare.push_back(std::move(next.csv));
      ++m_next;
      m_written.notify_all();
    }
    m_writing = false;
  }

  void Fail(std::exception_ptr error) {
    std::lock_guard lock(m_mutex);
    FailLocked(error);
  }

  // Storage of a segment already written, or none.
  TextStorage TakeSpare() {
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) return {};
    TextStorage spare = std::move(m_spare.back());
    m_spare.pop_back();
    return spare;
  }

  // Once every worker has ended: the totals, or the first error.
  LoadReport Result() {
    std::lock_guard lock(m_mutex);
    if (m_error) std::rethrow_exception(m_error);
    return m_total;
  }

 private:
  void FailLocked(std::exception_ptr error) {
    if (!m_error) m_error = error;
    m_written.notify_all();
  }

  OutputSink& m_sink;
  const std::function<void(std::string_view)>& m_report;
  std::size_t m_ahead;
  std::mutex m_mutex;
  std::condition_variable m_written;
  std::map<std::size_t, SegmentResult> m_done;
  std::vector<TextStorage> m_spare;
  std::size_t m_next = 0;
  bool m_writing = false;
  LoadReport m_total;
  std::exception_ptr m_error;
};

}  // namespace

LoadReport DecodeSegments(const LogFile& log, const std::vector<LogSegment>& segments, unsigned workers,
                          OutputSink& sink, const CsvOptions& options,
                          const std::function<void(std::string_view)>& report) {
  workers = std::max(workers, 1u);
  OrderedWriter writer(sink, report, workers + 1);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < segments.size(); i = next++) {
      if (!writer.WaitForTurn(i)) return;
      try {
        writer.HandIn(i, DecodeSegment(log, segments[i], options, writer.TakeSpare()));
      } catch (...) {
        writer.Fail(std::current_exception());
        return;
      }
    }
  };
  {
    // The calling thread is one of the workers.
    std::vector<std::jthread> helpers;
    for (unsigned w = 1; w < workers; ++w) helpers.emplace_back(work);
    work();
  }
  LoadReport total = writer.Result();
  total.bytesRead = log.Size();
  return total;
}

}  // namespace qelta::cli
