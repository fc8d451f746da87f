#pragma once

// Builds frames the way a TNC delivers them, for the log generator, the
// tests and the fuzz corpus: AX.25 UI frames behind a KISS command byte,
// then KISS escaping between FENDs.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qelta::framegen {

using Bytes = std::vector<std::uint8_t>;

// The 76 bytes of a beacon's information field (frame positions 18 to 93).
using InfoField = std::array<std::uint8_t, 76>;

struct Address {
  std::string_view call;  // up to 6 characters, blank-padded on the wire
  int ssid = 0;
};

// KISS command byte, addresses, control 0x03, PID 0xF0, then info.
Bytes UiFrame(Address destination, Address source, const Bytes& info, std::uint8_t kissCommand = 0x00);

// A beacon of the satellite to a destination beginning with J.
Bytes BeaconFrame(const InfoField& info);

// The frame's bytes escaped (FEND and FESC replaced), without FENDs.
Bytes KissEscape(const Bytes& frame);

// FEND, escaped frame, FEND.
Bytes KissWrap(const Bytes& frame);

// Appends the frame's bytes escaped, without FENDs, to out: KissEscape
// without a new vector, for writers of large logs.
void AppendKissEscaped(Bytes& out, const Bytes& frame);

// Appends b to a.
void Append(Bytes& a, const Bytes& b);

// Puts a 16-bit count, most significant byte first, at info byte index.
void PutCount(InfoField& info, int index, std::uint16_t count);

}  // namespace qelta::framegen
