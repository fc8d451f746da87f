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
  // receptionColumn: lines begin with each record's reception time.
  ParallelCsvWriter(OutputSink& sink, char decimalSeparator, bool receptionColumn = false);

  void WriteRecord(const TelemetryRecord& record, ReceivedMs received = std::nullopt);
  // Writes what is left and waits until the sink has every byte.
  void Finish();

 private:
  static constexpr std::size_t BatchSize = 256;
  struct Batch {
    std::vector<TelemetryRecord> records;
    std::vector<ReceivedMs> received;  // empty without the reception column
  };

  bool m_receptionColumn;
  BackgroundSink m_file;
  CsvWriter m_writer;  // used by the formatting thread once it runs
  Batch m_batch;
  BackgroundWorker<Batch> m_formatter;
};

}  // namespace qelta
