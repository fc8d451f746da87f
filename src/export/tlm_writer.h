#pragma once

// The TLM snapshot: what the window shows, one line per channel, 8-bit text
// in Latin-1 (the degree sign is the one byte 0xB0), CR LF line ends:
//
//   line 1      title, three blanks, credit text (56 characters in all)
//   line 2      56 "="
//   line 4      "Satellite Time: " and the satellite-time box
//   lines 6-44  caption, value box and unit of channels 0 to 38, unjoined

#include <array>
#include <string>
#include <string_view>

#include "model/channel_catalogue.h"

namespace qelta {

inline constexpr std::string_view ProgramTitle = "QELTA AFSK Telemetry Decoder";
inline constexpr std::string_view TlmCredit = "beacon decoder for JQ1YGU";

// The texts on view, UTF-8 as the window holds them.
struct TlmSnapshot {
  std::string satelliteTime;
  std::array<std::string, ChannelCount> valueTexts;
};

// The file's bytes (Latin-1; a character outside Latin-1 becomes "?").
std::string BuildTlmText(const TlmSnapshot& snapshot);

// Writes the snapshot to path so that it appears complete or not at all.
// Throws QeltaError naming the path.
void WriteTlmFile(const std::string& path, const TlmSnapshot& snapshot);

// UTF-8 to Latin-1, "?" for characters beyond U+00FF or broken sequences.
std::string Utf8ToLatin1(std::string_view utf8);

}  // namespace qelta
