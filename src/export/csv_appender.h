#pragma once

#include <string>

#include "export/atomic_file.h"
#include "export/csv_writer.h"

namespace qelta {

// The CSV of a log that is still growing. Lines gather in a buffer and go
// to the end of the file in one write per Flush, so the file grows by
// whole lines and is never rewritten: a day-long session costs I/O in
// proportion to its lines.
class CsvAppender {
 public:
  // Creates (or empties) the file at path and writes the header line; throws
  // QeltaError naming the file.
  CsvAppender(std::string path, char decimalSeparator, bool receptionColumn);
  ~CsvAppender();
  CsvAppender(const CsvAppender&) = delete;
  CsvAppender& operator=(const CsvAppender&) = delete;

  void Append(const TelemetryRecord& record, ReceivedMs received);
  // Appends the lines gathered so far; throws QeltaError (a full disk), the
  // file then ending with the line before.
  void Flush();
  // Empties the file down to its header line (the log it follows started
  // over).
  void StartOver();

  const std::string& Path() const { return m_path; }
  bool Pending() const { return m_writer.Buffered() > 0; }

 private:
  // Hands the writer's bytes to the file, whole lines at a time.
  class FileEnd final : public OutputSink {
   public:
    explicit FileEnd(CsvAppender& owner) : m_owner(owner) {}
    void Write(std::string_view bytes) override;

   private:
    CsvAppender& m_owner;
  };

  std::string m_path;
  int m_fd = -1;
  bool m_receptionColumn;
  std::uint64_t m_size = 0;
  FileEnd m_end{*this};
  CsvWriter m_writer;
};

}  // namespace qelta
