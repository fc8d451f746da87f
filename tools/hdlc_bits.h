#pragma once

// An AX.25 frame as HDLC puts it on the air, before any modulation:
//
//   flags | frame bytes | FCS low byte, FCS high byte | flags
//
// A flag is 0x7E. Every byte goes least significant bit first. Between the
// flags a 0 is stuffed after every run of five 1s, so that six 1s in a row
// (the middle of a flag) never appear inside a frame.

#include <cstdint>
#include <span>
#include <vector>

namespace qelta::afsk {

// One element per bit, 0 or 1, in the order sent.
using Bits = std::vector<std::uint8_t>;

inline constexpr std::uint8_t HdlcFlag = 0x7E;
// Stuffing inserts a 0 after this many 1s in a row.
inline constexpr int MaxOnesInFrame = 5;

// The frame check sequence AX.25 appends: CRC-16/X.25 (reflected polynomial
// 0x8408, start 0xFFFF, result complemented).
std::uint16_t FrameCheck(std::span<const std::uint8_t> frame);

// Appends the bits of one frame (AX.25 bytes from the destination address
// on, no FCS) with its FCS and the given numbers of flags before and after.
void AppendHdlcBits(Bits& out, std::span<const std::uint8_t> frame, int leadingFlags, int trailingFlags);

}  // namespace qelta::afsk
