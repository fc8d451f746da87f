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
// frame of its reception time in front, both in one write, so the file
// holds only whole frames whatever happens to the program after a write.
class LogRecorder {
 public:
  // Creates a new log in folder, never replacing a file; throws QeltaError
  // naming the folder or file when it cannot (missing, not writable).
  LogRecorder(const std::string& folder, std::int64_t startMs);
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  // Appends the timestamp frame and the frame's wire bytes (both FENDs
  // included); returns the offset of the frame's opening FEND in the log.
  // Throws QeltaError (a full disk); the log then ends with the frame
  // before.
  std::uint64_t Record(std::int64_t receivedMs, std::span<const std::uint8_t> wireFrame);

  const std::string& Path() const { return m_path; }
  std::uint64_t Size() const { return m_size; }
  std::uint64_t Frames() const { return m_frames; }

 private:
  std::string m_path;
  int m_fd = -1;
  std::uint64_t m_size = 0;
  std::uint64_t m_frames = 0;
  std::vector<std::uint8_t> m_write;  // the bytes of one write, reused
};

}  // namespace qelta
