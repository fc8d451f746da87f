/*
 * Records received frames into a new log file. Add gathers a timestamp frame and the wire bytes in
 * m_write, and Write sends all of them to the file; Record does both for a single frame. m_size
 * and m_frames move only when a write has gone in completely, so after a failure m_size is the
 * length to cut the file back to.
 */
#include "export/log_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "format/utc_time.h"
#include "ingest/timestamp_frame.h"
#include "model/error.h"

namespace qelta {
namespace {

constexpr int MaxAttempts = 1000;

// An empty folder gives the bare name, which opens in the current directory; "logs" and "logs/"
// both give "logs/" and the name.
std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string RecordingName(std::int64_t startMs, int attempt) {
  std::string name = std::string("JQ1YGU-") + UtcFileStamp(startMs);
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".kss";
}

LogRecorder::LogRecorder(const std::string& folder, std::int64_t startMs) {
  for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
    m_path = Joined(folder, RecordingName(startMs, attempt));
    // O_EXCL checks and creates in one step, so two recorders cannot get the same file. Only a
    // name already taken leads to another attempt.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd >= 0) return;
    if (errno != EEXIST) {
      throw QeltaError("cannot record in folder '" + (folder.empty() ? "." : folder) + "': " + std::strerror(errno));
    }
  }
  throw QeltaError("cannot record in folder '" + folder + "': too many recordings begun in the same second");
}

LogRecorder::~LogRecorder() {
  if (m_fd >= 0) ::close(m_fd);
}

std::uint64_t LogRecorder::Add(std::int64_t receivedMs, std::span<const std::uint8_t> wireFrame) {
  AppendTimestampFrame(m_write, receivedMs);
  // Taken between the two inserts. With 500 bytes in the file and 60 gathered, the timestamp frame
  // included, the wire frame starts at 560.
  const std::uint64_t frameOffset = Size();
  m_write.insert(m_write.end(), wireFrame.begin(), wireFrame.end());
  ++m_added;
  return frameOffset;
}

void LogRecorder::RemoveIfEmpty() {
  // m_size stays 0 after a failed first write, so that log is removed too.
  if (m_fd < 0 || m_size > 0) return;
  ::unlink(m_path.c_str());
  ::close(m_fd);
  m_fd = -1;
}

std::uint64_t LogRecorder::Record(std::int64_t receivedMs, std::span<const std::uint8_t> wireFrame) {
  const std::uint64_t frameOffset = Add(receivedMs, wireFrame);
  Write();
  return frameOffset;
}

void LogRecorder::Write() {
  std::size_t done = 0;
  while (done < m_write.size()) {
    const ssize_t n = ::write(m_fd, m_write.data() + done, m_write.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // Dropped so that offsets from later Adds count from m_size again.
      m_write.clear();
      m_added = 0;
      // Whole frames only: take back what part of this write went in.
      if (done > 0 && ::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0) {
        // Nothing more can be done; the loader reads the end as cut short.
      }
      throw QeltaError("cannot write '" + m_path + "': " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  m_size += m_write.size();
  m_frames += m_added;
  m_write.clear();
  m_added = 0;
}

}  // namespace qelta
