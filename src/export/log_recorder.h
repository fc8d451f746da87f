#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qelta {

// The file name of a log recorded from a TNC: the satellite's call and the
// UTC time recording began, "JQ1YGU-20261214-011456Z.kss"; attempts after
// the first add "-2", "-3", ... before the extension.
std::string RecordingName(std::int64_t startMs, int attempt);

// A log recorded as frames arrive. Each frame goes in with a timestamp
// frame of its reception time in front, the frames that arrived together
// in one write, so the file holds only whole frames whatever happens to the
// program after a write.
class LogRecorder {
 public:
  // Creates a new log in folder, never replacing a file; throws QeltaError
  // naming the folder or file when it cannot (missing, not writable).
  LogRecorder(const std::string& folder, std::int64_t startMs);
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  // Adds the timestamp frame and the frame's wire bytes (both FENDs
  // included) to the next write; returns the offset the frame's opening
  // FEND will have in the log.
  std::uint64_t Add(std::int64_t receivedMs, std::span<const std::uint8_t> wireFrame);
  // Writes what was added since the last write, in one write. Throws
  // QeltaError (a full disk); the log then ends with the frames written
  // before, and what was added is dropped.
  void Write();
  // Removes the log when no frame has reached it (a folder full from the
  // start): a failed recording leaves no empty file behind.
  void RemoveIfEmpty();
  // Add and Write.
  std::uint64_t Record(std::int64_t receivedMs, std::span<const std::uint8_t> wireFrame);

  const std::string& Path() const { return m_path; }
  // The log's size once what was added is written.
  std::uint64_t Size() const { return m_size + m_write.size(); }
  // Frames written.
  std::uint64_t Frames() const { return m_frames; }

 private:
  std::string m_path;
  int m_fd = -1;
  std::uint64_t m_size = 0;
  std::uint64_t m_frames = 0;
  std::vector<std::uint8_t> m_write;  // the bytes of the next write
  std::uint64_t m_added = 0;          // frames among them
};

}  // namespace qelta
