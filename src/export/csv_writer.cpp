/*
 * Formats telemetry records as CSV lines straight into memory. CsvWriter hands its buffer to a
 * sink when it fills or Flush is called, always between lines; CsvText instead grows its storage
 * and keeps the text for the caller. WriteCsv sends records through a CsvWriter and a
 * BackgroundSink into an AtomicFile, and commits only after both have been emptied.
 */
#include "export/csv_writer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>

#include "export/background_sink.h"
#include "format/fixed_form.h"
#include "format/utc_time.h"
#include "model/channel_catalogue.h"

namespace qelta {
namespace {

constexpr std::size_t BufferSize = 1 << 18;
constexpr std::string_view LineEnd = "\r\n";
// A record line's upper bound: every field at its longest.
constexpr std::size_t MaxRecordLength = ChannelCount * (MaxFixedLength + 1) + 2;

// Writes one record line at out, which has room for MaxRecordLength.
char* WriteRecordLine(const TelemetryRecord& record, char decimalSeparator, char* out) {
  out = WriteFixedFields(record.Value, decimalSeparator, ';', out);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

constexpr std::string_view ReceptionCaption = "Received (UTC);";
constexpr std::size_t MaxDatedLength = MaxRecordLength + MaxUtcTimeLength + 1;

// Without a reception time the field is empty but its separator is still written, so the channels
// stay in their columns.
char* WriteDatedLine(const TelemetryRecord& record, ReceivedMs received, char decimalSeparator, char* out) {
  if (received) out = WriteUtcTime(*received, out);
  *out++ = ';';
  return WriteRecordLine(record, decimalSeparator, out);
}

}  // namespace

// The buffer has room for one longest line past BufferSize. A record that reaches BufferSize is
// flushed at once, so the next one fits.
CsvWriter::CsvWriter(OutputSink& sink, char decimalSeparator)
    : m_sink(sink), m_separator(decimalSeparator), m_buffer(BufferSize + MaxDatedLength) {}

// Flushing frees the whole buffer, so bytes must not exceed its full size.
void CsvWriter::Reserve(std::size_t bytes) {
  if (m_used + bytes > m_buffer.size()) Flush();
}

std::string CsvHeaderLine(bool receptionColumn) {
  std::string line(receptionColumn ? ReceptionCaption : "");
  for (const auto& channel : Channels()) {
    line += channel.label.Name;
    line += ';';
  }
  line += LineEnd;
  return line;
}

void CsvWriter::WriteHeader(bool receptionColumn) {
  const std::string line = CsvHeaderLine(receptionColumn);
  Reserve(line.size());
  std::memcpy(m_buffer.data() + m_used, line.data(), line.size());
  m_used += line.size();
}

void CsvWriter::WriteRecord(const TelemetryRecord& record) {
  Reserve(MaxRecordLength);
  const char* out = WriteRecordLine(record, m_separator, m_buffer.data() + m_used);
  m_used = static_cast<std::size_t>(out - m_buffer.data());
  if (m_used >= BufferSize) Flush();
}

void CsvWriter::WriteRecord(const TelemetryRecord& record, ReceivedMs received) {
  Reserve(MaxDatedLength);
  const char* out = WriteDatedLine(record, received, m_separator, m_buffer.data() + m_used);
  m_used = static_cast<std::size_t>(out - m_buffer.data());
  if (m_used >= BufferSize) Flush();
}

void CsvWriter::Flush() {
  if (m_used == 0) return;
  const std::size_t used = m_used;
  // Cleared before the sink is called: if it throws, these bytes are dropped and a later Flush
  // does not send them twice.
  m_used = 0;
  m_sink.Write({m_buffer.data(), used});
}

void TextStorage::Grow(std::size_t atLeast, std::size_t keep) {
  if (atLeast <= size) return;
  // Whole blocks, so that requests a few bytes apart share one allocation.
  constexpr std::size_t Block = 64 << 10;
  // Rounds up to a multiple of 65536: a request for 70000 bytes gets 131072.
  atLeast = (atLeast + Block - 1) / Block * Block;
  std::unique_ptr<char[]> larger(new char[atLeast]);
  // New storage has a null pointer and nothing to keep, so the copy is skipped.
  if (keep > 0) std::memcpy(larger.get(), bytes.get(), keep);
  bytes = std::move(larger);
  size = atLeast;
}

CsvText::CsvText(TextStorage storage, char decimalSeparator)
    : m_storage(std::move(storage)), m_separator(decimalSeparator) {}

void CsvText::WriteRecord(const TelemetryRecord& record) {
  if (m_storage.size - m_used < MaxRecordLength) {
    // Doubling keeps the copying in proportion to the text; the second bound matters when the
    // storage is empty or too small for doubling to fit a line.
    m_storage.Grow(std::max(2 * m_storage.size, m_used + MaxRecordLength), m_used);
  }
  const char* out = WriteRecordLine(record, m_separator, m_storage.bytes.get() + m_used);
  m_used = static_cast<std::size_t>(out - m_storage.bytes.get());
}

void CsvText::WriteRecord(const TelemetryRecord& record, ReceivedMs received) {
  if (m_storage.size - m_used < MaxDatedLength) {
    m_storage.Grow(std::max(2 * m_storage.size, m_used + MaxDatedLength), m_used);
  }
  const char* out = WriteDatedLine(record, received, m_separator, m_storage.bytes.get() + m_used);
  m_used = static_cast<std::size_t>(out - m_storage.bytes.get());
}

namespace {

// Replacing a large earlier file frees all of its pages in one call, which
// can take a fifth of a second; the caller keeps answering meanwhile.
void CommitWhileYielding(AtomicFile& file, const std::function<void()>& yield) {
  if (!yield) return file.Commit();
  auto commit = std::async(std::launch::async, [&file] { file.Commit(); });
  while (commit.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) yield();
  // Rethrows here what Commit threw on its own thread.
  commit.get();
}

}  // namespace

void WriteCsv(const std::string& path, const std::vector<TelemetryRecord>& records, char decimalSeparator,
              const std::function<void()>& afterRecord) {
  AtomicFile file(path);
  {
    // Declared after file, so on an exception its thread is joined before file is discarded. The
    // block also ends that thread before the commit closes the descriptor.
    BackgroundSink background(file);
    CsvWriter writer(background, decimalSeparator);
    writer.WriteHeader();
    for (const auto& record : records) {
      writer.WriteRecord(record);
      if (afterRecord) afterRecord();
    }
    writer.Flush();
    // Must follow the writer's Flush, which submits the last bytes. Without this wait, an error in
    // writing them would be lost and an incomplete file committed.
    background.Finish();
  }
  CommitWhileYielding(file, afterRecord);
}

}  // namespace qelta
