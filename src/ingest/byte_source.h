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

// A log file, opened read-only and read front to back once.
class FileByteSource final : public ByteSource {
 public:
  // Throws QeltaError naming the path when it cannot be opened or is a
  // directory.
  explicit FileByteSource(std::string path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  std::size_t Read(std::span<std::uint8_t> dst) override;

 private:
  std::string m_path;
  int m_fd = -1;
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
