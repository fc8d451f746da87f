#pragma once

#include <vector>

#include "export/background_sink.h"
#include "export/csv_writer.h"

namespace qelta {

// The CSV of a stream of records in three stages on three threads: the
// caller decodes, a second thread writes the numbers, a third writes the
// file. Records travel in batches, so memory stays flat whatever the log's
// size. Errors of the sink come back from WriteRecord or Finish.
class ParallelCsvWriter {
 public:
  ParallelCsvWriter(OutputSink& sink, char decimalSeparator);

  void WriteRecord(const TelemetryRecord& record);
  // Writes what is left and waits until the sink has every byte.
  void Finish();

 private:
  static constexpr std::size_t BatchSize = 256;

  BackgroundSink m_file;
  CsvWriter m_writer;  // used by the formatting thread once it runs
  std::vector<TelemetryRecord> m_batch;
  BackgroundWorker<std::vector<TelemetryRecord>> m_formatter;
};

}  // namespace qelta
