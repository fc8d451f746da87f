// CSV record writing per record: 39 fixed-form fields with their ";" and the
// CR LF, into a sink that only counts, so no file system is measured.

#include <benchmark/benchmark.h>

#include "bench_log.h"
#include "export/csv_writer.h"

namespace qelta::bench {
namespace {

class CountingSink final : public OutputSink {
 public:
  void Write(std::string_view bytes) override {
    m_bytes += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  std::uint64_t Bytes() const { return m_bytes; }

 private:
  std::uint64_t m_bytes = 0;
};

void BM_CsvWriteRecord(benchmark::State& state) {
  const auto& records = BenchRecords();
  CountingSink sink;
  CsvWriter writer(sink, '.');
  std::size_t i = 0;
  for (auto _ : state) {
    writer.WriteRecord(records[i]);
    if (++i == records.size()) i = 0;
  }
  writer.Flush();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(sink.Bytes()));
}
BENCHMARK(BM_CsvWriteRecord);

}  // namespace
}  // namespace qelta::bench
