// The committed sample pair: the log the generator made and the CSV the
// decoder made of it. Both must still come out byte for byte.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "export/csv_writer.h"
#include "generated_log.h"
#include "ingest/log_loader.h"

namespace qelta::genlog {
namespace {

std::string ReadSample(const std::string& name) {
  std::ifstream in(std::string(QELTA_SAMPLES_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing sample " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Made on another machine with the command in samples/README.md; the same
// bytes here show the generator depends on no machine, compiler or C library.
TEST(SamplePass, GeneratorReproducesTheLog) {
  const std::string sample = ReadSample("pass.kss");
  const framegen::Bytes generated = Generate({.beacons = 48, .seed = 2009}).bytes;
  EXPECT_EQ(std::string(generated.begin(), generated.end()), sample);
}

TEST(SamplePass, DecoderReproducesTheCsv) {
  const std::string log = ReadSample("pass.kss");
  MemoryByteSource source({reinterpret_cast<const std::uint8_t*>(log.data()), log.size()});
  StringSink sink;
  CsvWriter writer(sink, '.');
  writer.WriteHeader();
  LoadHooks hooks;
  hooks.onBeacon = [&](const TelemetryRecord& record) { writer.WriteRecord(record); };
  LoadLog(source, hooks);
  writer.Flush();
  EXPECT_EQ(sink.text, ReadSample("pass.csv"));
}

}  // namespace
}  // namespace qelta::genlog
