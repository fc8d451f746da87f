#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qelta::fuzz {

// Loads the bytes as a log the way the batch command does (framing, beacon
// check, decoding, CSV), with the CSV going to memory, and checks what came
// out against an independent reading of the same bytes:
//   - the beacons taken are exactly the undamaged frames of 93 to 511 bytes
//     from the satellite, and each record is decoded from its own frame;
//   - the CSV has a header line and one line per beacon, each of 39 fields
//     followed by ";" and ending in CR LF, every field the exact fixed form;
//   - the result does not depend on how the input arrives in reads.
// Returns a description of the first violation, empty when all hold.
std::string CheckLog(std::span<const std::uint8_t> log);

}  // namespace qelta::fuzz
