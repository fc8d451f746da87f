#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qelta {

// Where log bytes come from. Read fills up to dst.size() bytes and returns
// how many it wrote, 0 at the end of the input; it throws QeltaError when
// the input cannot be read.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(std::span<std::uint8_t> dst) = 0;
};

// A log file opened read-only.
class LogFile {
 public:
  // Throws QeltaError naming the path when it cannot be opened or is a
  // directory.
  explicit LogFile(std::string path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  const std::string& Path() const { return m_path; }
  // A regular file can be read at any offset; a pipe or device only in turn.
  bool IsRegular() const { return m_regular; }
  std::uint64_t Size() const { return m_size; }
  // Whether the file was cut shorter or written over in place since it was
  // opened, so that what was read of it belongs to no one version. Growing
  // at its end, as a log being recorded does, is no change.
  bool RewrittenSinceOpened() const;

  // The next bytes in turn; 0 at the end.
  std::size_t Read(std::span<std::uint8_t> dst) const;
  // Bytes from offset on, without moving the turn; 0 at the end.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) const;

 private:
  std::string m_path;
  int m_fd = -1;
  bool m_regular = false;
  std::uint64_t m_size = 0;
  std::int64_t m_mtimeNs = 0;
};

// A log file read front to back once.
class FileByteSource final : public ByteSource {
 public:
  // Throws QeltaError as LogFile does.
  explicit FileByteSource(std::string path) : m_file(std::move(path)) {}
  std::size_t Read(std::span<std::uint8_t> dst) override { return m_file.Read(dst); }

 private:
  LogFile m_file;
};

// An open log file read front to back.
class LogFileSource final : public ByteSource {
 public:
  explicit LogFileSource(const LogFile& file) : m_file(file) {}
  std::size_t Read(std::span<std::uint8_t> dst) override { return m_file.Read(dst); }

 private:
  const LogFile& m_file;
};

// The bytes of a log file from begin up to, not including, end.
class FileRangeSource final : public ByteSource {
 public:
  FileRangeSource(const LogFile& file, std::uint64_t begin, std::uint64_t end)
      : m_file(file), m_next(begin), m_end(end) {}
  std::size_t Read(std::span<std::uint8_t> dst) override;

 private:
  const LogFile& m_file;
  std::uint64_t m_next;
  std::uint64_t m_end;
};

// Bytes already in memory (tests, fuzzing).
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  std::size_t Read(std::span<std::uint8_t> dst) override;

 private:
  std::span<const std::uint8_t> m_bytes;
};

}  // namespace qelta
