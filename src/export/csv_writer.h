#pragma once

// The CSV file: 8-bit text, CR LF line ends, no byte-order mark. Line 1 holds
// the 39 channel captions (trailing blanks kept), then one line per record
// with every channel in the fixed form. Every field is followed by ";",
// the last one included; nothing is quoted.

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/atomic_file.h"
#include "model/telemetry_record.h"

namespace qelta {

// Line 1 of the CSV: the captions, CR LF ended. With the reception column,
// "Received (UTC);" comes first.
std::string CsvHeaderLine(bool receptionColumn = false);

// Record lines may begin with the reception column: the time a beacon was
// received as YYYY-MM-DDTHH:MM:SS.mmmZ, or nothing when the log does not say.
using ReceivedMs = std::optional<std::int64_t>;

// Streams CSV lines into a sink through a buffer of its own.
class CsvWriter {
 public:
  CsvWriter(OutputSink& sink, char decimalSeparator);

  void WriteHeader(bool receptionColumn = false);
  void WriteRecord(const TelemetryRecord& record);
  // A line with the reception column.
  void WriteRecord(const TelemetryRecord& record, ReceivedMs received);
  // The bytes written so far and not yet handed to the sink.
  std::size_t Buffered() const { return m_used; }
  // Forgets them.
  void Discard() { m_used = 0; }
  // Hands the buffered bytes to the sink. Call before committing the file.
  void Flush();

 private:
  void Reserve(std::size_t bytes);

  OutputSink& m_sink;
  char m_separator;
  std::vector<char> m_buffer;
  std::size_t m_used = 0;
};

// Memory for text, handed round between users. It is left uninitialised
// (text is written before it is read), so pages never written are never
// touched.
struct TextStorage {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  // Room for at least `size` bytes; the first `keep` bytes stay.
  void Grow(std::size_t atLeast, std::size_t keep);
};

// Record lines collected in memory, written straight into storage the caller
// hands round, so a block of lines reaches its sink without another copy
// (decoding a log in parts).
class CsvText {
 public:
  // storage: memory to reuse; its contents are ignored.
  CsvText(TextStorage storage, char decimalSeparator);

  void WriteRecord(const TelemetryRecord& record);
  void WriteRecord(const TelemetryRecord& record, ReceivedMs received);
  std::span<const char> Text() const { return {m_storage.bytes.get(), m_used}; }
  // The storage, for the next CsvText, once Text() has been used.
  TextStorage ReleaseStorage() {
    m_used = 0;
    return std::move(m_storage);
  }

 private:
  TextStorage m_storage;
  std::size_t m_used = 0;
  char m_separator;
};

// The whole CSV of a list of records, written to path so that it appears
// complete or not at all. Throws QeltaError naming the path. afterRecord, if
// given, runs after every record (the window processes its events there); an
// exception it throws ends the writing and leaves any earlier file in place.
void WriteCsv(const std::string& path, const std::vector<TelemetryRecord>& records, char decimalSeparator,
              const std::function<void()>& afterRecord = {});

}  // namespace qelta
