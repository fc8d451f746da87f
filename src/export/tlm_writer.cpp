/*
 * Builds the snapshot text line by line and writes it to a file. Each line passes through
 * Utf8ToLatin1 before CR LF is added, so widths count characters, not UTF-8 bytes.
 */
#include "export/tlm_writer.h"

#include "export/atomic_file.h"

namespace qelta {
namespace {

constexpr std::string_view LineEnd = "\r\n";

// Length of the UTF-8 sequence a lead byte starts, 0 for a stray byte.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = SequenceLength(lead);
    if (length == 1) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // The length is tested before the continuation bytes are read, so a sequence cut off by the
    // end of the text is never read past it.
    bool complete = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
    for (int k = 1; complete && k < length; ++k) {
      complete = (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0xC0) == 0x80;
    }
    if (!complete) {
      out += '?';
      // Only the lead byte is skipped, so a valid character right after a broken sequence
      // survives.
      ++i;
      continue;
    }
    // For the degree sign, C2 B0 gives (2 << 6) | 0x30 = 0xB0. Longer sequences get 0x100, which
    // the range test below turns into a single "?", as it does overlong forms below 0x80.
    const unsigned code =
        length == 2 ? ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) : 0x100;
    out += code >= 0x80 && code <= 0xFF ? static_cast<char>(code) : '?';
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::string BuildTlmText(const TlmSnapshot& snapshot) {
  std::string text;
  const auto line = [&text](std::string_view content) {
    text += Utf8ToLatin1(content);
    text += LineEnd;
  };
  line(std::string(ProgramTitle) + "   " + std::string(TlmCredit));
  line(std::string(56, '='));
  line("");
  line("Satellite Time: " + snapshot.satelliteTime);
  line("");
  for (int ch = 0; ch < ChannelCount; ++ch) {
    const auto& label = Channel(ch).label;
    line(std::string(label.Name) + snapshot.valueTexts[static_cast<std::size_t>(ch)] + std::string(label.Unit));
  }
  return text;
}

void WriteTlmFile(const std::string& path, const TlmSnapshot& snapshot) {
  AtomicFile file(path);
  file.Write(BuildTlmText(snapshot));
  file.Commit();
}

}  // namespace qelta
