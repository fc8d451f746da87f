/*
 * Collects records into batches of 256 and submits each full one to a worker, whose callback
 * writes its CSV lines through m_writer into m_file. Finish must follow the last WriteRecord,
 * since a partly filled batch is submitted only there.
 */
#include "export/parallel_csv_writer.h"

namespace qelta {

ParallelCsvWriter::ParallelCsvWriter(OutputSink& sink, char decimalSeparator, bool receptionColumn)
    : m_receptionColumn(receptionColumn),
      m_file(sink),
      m_writer(m_file, decimalSeparator),
      m_formatter([this](Batch& batch) {
        if (m_receptionColumn) {
          for (std::size_t i = 0; i < batch.records.size(); ++i)
            m_writer.WriteRecord(batch.records[i], batch.received[i]);
        } else {
          for (const auto& record : batch.records) m_writer.WriteRecord(record);
        }
        batch.records.clear();
        batch.received.clear();
      }) {
  m_writer.WriteHeader(receptionColumn);
  m_batch.records.reserve(BatchSize);
}

void ParallelCsvWriter::WriteRecord(const TelemetryRecord& record, ReceivedMs received) {
  m_batch.records.push_back(record);
  if (m_receptionColumn) m_batch.received.push_back(received);
  if (m_batch.records.size() == BatchSize) {
    m_formatter.Submit(m_batch);
    m_batch.records.reserve(BatchSize);
  }
}

void ParallelCsvWriter::Finish() {
  if (!m_batch.records.empty()) m_formatter.Submit(m_batch);
  // The formatter must end first, because its callback uses m_writer; only then may this thread
  // flush the writer and finish the file behind it.
  m_formatter.Finish();
  m_writer.Flush();
  m_file.Finish();
}

}  // namespace qelta
