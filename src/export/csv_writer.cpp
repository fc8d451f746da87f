#include "export/csv_writer.h"

#include <chrono>
#include <cstring>
#include <future>

#include "export/background_sink.h"
#include "format/fixed_form.h"
#include "model/channel_catalogue.h"

namespace qelta {
namespace {

constexpr std::size_t BufferSize = 1 << 18;
constexpr std::string_view LineEnd = "\r\n";
// A record line's upper bound: every field at its longest.
constexpr std::size_t MaxRecordLength = ChannelCount * (MaxFixedLength + 1) + 2;

}  // namespace

CsvWriter::CsvWriter(OutputSink& sink, char decimalSeparator)
    : m_sink(sink), m_separator(decimalSeparator), m_buffer(BufferSize + MaxRecordLength) {}

void CsvWriter::Reserve(std::size_t bytes) {
  if (m_used + bytes > m_buffer.size()) Flush();
}

void CsvWriter::WriteHeader() {
  std::string line;
  for (const auto& channel : Channels()) {
    line += channel.label.Name;
    line += ';';
  }
  line += LineEnd;
  Reserve(line.size());
  std::memcpy(m_buffer.data() + m_used, line.data(), line.size());
  m_used += line.size();
}

void CsvWriter::WriteRecord(const TelemetryRecord& record) {
  Reserve(MaxRecordLength);
  char* out = m_buffer.data() + m_used;
  for (const double value : record.Value) {
    out = WriteFixed(value, m_separator, out);
    *out++ = ';';
  }
  *out++ = '\r';
  *out++ = '\n';
  m_used = static_cast<std::size_t>(out - m_buffer.data());
  if (m_used >= BufferSize) Flush();
}

void CsvWriter::Flush() {
  if (m_used == 0) return;
  const std::size_t used = m_used;
  m_used = 0;
  m_sink.Write({m_buffer.data(), used});
}

namespace {

// Replacing a large earlier file frees all of its pages in one call, which
// can take a fifth of a second; the caller keeps answering meanwhile.
void CommitWhileYielding(AtomicFile& file, const std::function<void()>& yield) {
  if (!yield) return file.Commit();
  auto commit = std::async(std::launch::async, [&file] { file.Commit(); });
  while (commit.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) yield();
  commit.get();
}

}  // namespace

void WriteCsv(const std::string& path, const std::vector<TelemetryRecord>& records, char decimalSeparator,
              const std::function<void()>& afterRecord) {
  AtomicFile file(path);
  {
    BackgroundSink background(file);
    CsvWriter writer(background, decimalSeparator);
    writer.WriteHeader();
    for (const auto& record : records) {
      writer.WriteRecord(record);
      if (afterRecord) afterRecord();
    }
    writer.Flush();
    background.Finish();
  }
  CommitWhileYielding(file, afterRecord);
}

}  // namespace qelta
