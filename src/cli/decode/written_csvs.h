#pragma once

#include <string>
#include <vector>

namespace qelta::cli {

// The CSV files one run has written so far, each with the log it came from.
// Logs whose names agree up to the first "." share a CSV name; the first of
// them writes it and the later ones must not silently replace it.
class WrittenCsvs {
 public:
  // The log whose CSV is the same file as csvPath (also through another
  // spelling of the path or a linked folder), or nullptr.
  const std::string* WriterOf(const std::string& csvPath) const;
  void Add(std::string log, std::string csvPath);

 private:
  struct Written {
    std::string log;
    std::string csvPath;
  };
  std::vector<Written> m_written;
};

}  // namespace qelta::cli
