/*
 * Gives a test a scratch folder of its own and helpers that write, read and list files as plain
 * strings. The folder goes when its TempDir does, so paths from File are good only while that
 * object lives.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <algorithm>
#include <vector>
#include <cstdlib>

namespace qelta::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X's in place, so it needs a string it can write to.
    std::string pattern = (std::filesystem::temp_directory_path() / "qelta-test-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // A test may have made the folder read-only, and then its entries could not be deleted.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path Path() const { return m_path; }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // returning.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Names of the entries of a folder, sorted.
inline std::string Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // The iterator's order is unspecified; sorting makes the result comparable, as in "a b " with a
  // space after the last name too.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += n + " ";
  return out;
}

}  // namespace qelta::testing
