#pragma once

#include <string>

#include "export/atomic_file.h"
#include "export/csv_writer.h"
#include "model/error.h"

namespace qelta {

// The CSV is being written by another live session (its lock is held).
class CsvHeld : public QeltaError {
 public:
  using QeltaError::QeltaError;
};

// The CSV of a log that is still growing. Lines gather in a buffer and go
// to the end of the file in one write per Flush, so the file grows by
// whole lines and is never rewritten: a day-long session costs I/O in
// proportion to its lines. It holds the file's writer lock (writer_lock.h)
// while open.
class CsvAppender {
 public:
  // Creates (or empties) the file at path and writes the header line; throws
  // QeltaError naming the file, and CsvHeld, the file untouched, when
  // another writer holds it. A file it created is removed again when the
  // header cannot be written.
  CsvAppender(std::string path, char decimalSeparator, bool receptionColumn);
  ~CsvAppender();
  CsvAppender(const CsvAppender&) = delete;
  CsvAppender& operator=(const CsvAppender&) = delete;

  void Append(const TelemetryRecord& record, ReceivedMs received);
  // Appends the lines gathered so far; throws QeltaError (a full disk), the
  // file then ending with the line before.
  void Flush();
  // Forgets the lines gathered since the last Flush.
  void Discard() { m_writer.Discard(); }
  // Empties the file down to its header line (the log it follows started
  // over).
  void StartOver();
  // Removes the file (it has no line of a recorded frame) and closes it.
  void Remove();
  // Closes the file, letting another writer have it.
  void Close();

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
