#pragma once

// A page of frames as the network's telemetry database hands it out, in
// core types: each frame with the time the station received it and the
// station's name ("CALL-LOCATOR").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelta::network {

struct FetchedFrame {
  std::vector<std::uint8_t> frame;  // the KISS command byte of port 0, then the AX.25 frame
  std::int64_t receivedMs = 0;
  std::string observer;  // empty when the database names none
};

struct FetchedPage {
  std::string url;           // where it came from (never with credentials)
  std::uint64_t bytes = 0;   // the answer's size
  std::uint64_t digest = 0;  // of the answer's bytes: the same page fetched again is known
  std::vector<FetchedFrame> frames;
};

// 64-bit FNV-1a of the bytes: cheap, and enough to tell two answers apart.
std::uint64_t AnswerDigest(std::string_view bytes);

}  // namespace qelta::network
