#include "cli/decode/written_csvs.h"

#include "export/output_path.h"

namespace qelta::cli {

const std::string* WrittenCsvs::WriterOf(const std::string& csvPath) const {
  // Each earlier CSV exists now, so comparing the files themselves sees
  // through "./", "..", doubled slashes and symbolic links alike.
  for (const Written& written : m_written) {
    if (IsSameFile(written.csvPath, csvPath)) return &written.log;
  }
  return nullptr;
}

void WrittenCsvs::Add(std::string log, std::string csvPath) {
  m_written.push_back({std::move(log), std::move(csvPath)});
}

}  // namespace qelta::cli
