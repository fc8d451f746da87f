#include "export/parallel_csv_writer.h"

namespace qelta {

ParallelCsvWriter::ParallelCsvWriter(OutputSink& sink, char decimalSeparator)
    : m_file(sink), m_writer(m_file, decimalSeparator), m_formatter([this](std::vector<TelemetryRecord>& batch) {
        for (const auto& record : batch) m_writer.WriteRecord(record);
        batch.clear();
      }) {
  m_writer.WriteHeader();
  m_batch.reserve(BatchSize);
}

void ParallelCsvWriter::WriteRecord(const TelemetryRecord& record) {
  m_batch.push_back(record);
  if (m_batch.size() == BatchSize) {
    m_formatter.Submit(m_batch);
    m_batch.reserve(BatchSize);
  }
}

void ParallelCsvWriter::Finish() {
  if (!m_batch.empty()) m_formatter.Submit(m_batch);
  m_formatter.Finish();
  m_writer.Flush();
  m_file.Finish();
}

}  // namespace qelta
