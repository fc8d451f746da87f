/*
 * Pins the text of a snapshot file: BuildTlmText lays out the lines, Utf8ToLatin1 defines the
 * single-byte form of its characters, and WriteTlmFile must store exactly the built text. Lines
 * cuts that text apart so that single lines can be compared.
 */
#include "export/tlm_writer.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace qelta {
namespace {

// Text after the last CR LF is not returned but fails the test, so each line must be closed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

TEST(TlmWriter, SnapshotLinesAsOnView) {
  TlmSnapshot snapshot;
  snapshot.satelliteTime = "typed by hand";
  for (int ch = 0; ch < ChannelCount; ++ch)
    snapshot.valueTexts[static_cast<std::size_t>(ch)] = "v" + std::to_string(ch);
  snapshot.valueTexts[11] = "26.14";
  snapshot.valueTexts[9] = "1";
  const auto lines = Lines(BuildTlmText(snapshot));
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[0], "QELTA AFSK Telemetry Decoder   beacon decoder for JQ1YGU");
  EXPECT_EQ(lines[0].size(), 56u);
  EXPECT_EQ(lines[1], std::string(56, '='));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Satellite Time: typed by hand");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Data Type          v0");
  EXPECT_EQ(lines[8], "Satellite Time     v3sec");
  // This caption fills all 19 columns, so the value follows it without a blank.
  EXPECT_EQ(lines[14], "Page address stored1");
  EXPECT_EQ(lines[16],
            "Temp Solar Cell 1  26.14\xB0"
            "C");  // degree sign as one byte
  EXPECT_EQ(lines[43],
            "Temp Receiver     v38\xB0"
            "C");
}

TEST(TlmWriter, Latin1Conversion) {
  // The literals are split because a \x escape takes in all hex digits that follow, and "b" is
  // one.
  EXPECT_EQ(Utf8ToLatin1("a\xC2\xB0"
                         "b\xC3\xA9"),
            "a\xB0"
            "b\xE9");
  EXPECT_EQ(Utf8ToLatin1("\xE2\x82\xAC"), "?");  // euro sign: not in Latin-1
  EXPECT_EQ(Utf8ToLatin1("x\xC3"), "x?");        // cut sequence
  EXPECT_EQ(Utf8ToLatin1("\xC0\x80"), "?");      // overlong
}

TEST(TlmWriter, WritesTheFile) {
  testing::TempDir dir;
  TlmSnapshot snapshot;
  WriteTlmFile(dir.File("pass.tlm"), snapshot);
  const std::string text = testing::ReadFile(dir.File("pass.tlm"));
  EXPECT_EQ(text, BuildTlmText(snapshot));
  EXPECT_EQ(Lines(text)[3], "Satellite Time: ");
}

}  // namespace
}  // namespace qelta
