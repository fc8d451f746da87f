#pragma once

#include <string>
#include <string_view>

namespace qelta {

// Receives output bytes; throws QeltaError when they cannot be written.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// A file that appears complete or not at all: the bytes go to a temporary
// file beside the target, and Commit renames it over the target. Without
// Commit (an error, an exception, a stop by a signal where the program
// asked for it: unfinished_files.h) the temporary file is removed and any
// earlier file at the target is left as it was. A target that is a device
// or a pipe is written in place, as it cannot be replaced. A target a live
// session is writing (writer_lock.h) is not replaced: the constructor or
// Commit throws QeltaError saying so.
class AtomicFile final : public OutputSink {
 public:
  // Throws QeltaError naming the target when the temporary file cannot be
  // created (missing or read-only folder, ...).
  explicit AtomicFile(std::string target);
  ~AtomicFile() override;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::string_view bytes) override;
  void Commit();

  const std::string& Target() const { return m_target; }

 private:
  void Discard() noexcept;
  bool LockTarget();
  void Unlock() noexcept;

  std::string m_target;
  std::string m_replacePath;  // the target, or the file its link points to
  std::string m_tempPath;     // empty when writing in place
  int m_unfinished = -1;      // the temporary file's note, for a stop by a signal
  int m_fd = -1;
  int m_lockFd = -1;  // the target's, held until it is replaced
};

// An already open file descriptor, such as standard output. name is what
// error messages call it.
class DescriptorSink final : public OutputSink {
 public:
  DescriptorSink(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}
  void Write(std::string_view bytes) override;

 private:
  int m_fd;
  std::string m_name;
};

// Collects the bytes in memory (tests, fuzzing).
class StringSink final : public OutputSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace qelta
