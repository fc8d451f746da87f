/*
 * Lays out one frame as a row of bits: flags, stuffed frame bytes, stuffed check sequence, flags.
 * One count of 1s runs through the frame and its check bytes, while flags bypass the stuffing so
 * that their six 1s stay recognisable.
 */
#include "hdlc_bits.h"

namespace qelta::afsk {
namespace {

constexpr std::uint16_t ReflectedPolynomial = 0x8408;

void AppendByte(Bits& out, std::uint8_t byte) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>((byte >> i) & 1));
}

void AppendFlags(Bits& out, int count) {
  for (int i = 0; i < count; ++i) AppendByte(out, HdlcFlag);
}

// Appends a byte's bits, stuffing a 0 after every five 1s in a row; ones
// carries the run across bytes.
void AppendStuffed(Bits& out, std::uint8_t byte, int& ones) {
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t bit = (byte >> i) & 1;
    out.push_back(bit);
    ones = bit ? ones + 1 : 0;
    // From a count of 0, byte 0xFF goes out as 111110111 and leaves ones at 3, so two more 1s in
    // the next byte bring another 0.
    if (ones == MaxOnesInFrame) {
      out.push_back(0);
      ones = 0;
    }
  }
}

}  // namespace

std::uint16_t FrameCheck(std::span<const std::uint8_t> frame) {
  std::uint16_t crc = 0xFFFF;
  for (const std::uint8_t byte : frame) {
    // The low bit is worked first, matching the order in which bits are sent.
    crc ^= byte;
    for (int i = 0; i < 8; ++i)
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ ReflectedPolynomial) : crc >> 1;
  }
  return static_cast<std::uint16_t>(~crc);
}

void AppendHdlcBits(Bits& out, std::span<const std::uint8_t> frame, int leadingFlags, int trailingFlags) {
  AppendFlags(out, leadingFlags);
  int ones = 0;
  for (const std::uint8_t byte : frame) AppendStuffed(out, byte, ones);
  const std::uint16_t fcs = FrameCheck(frame);
  AppendStuffed(out, static_cast<std::uint8_t>(fcs & 0xFF), ones);
  AppendStuffed(out, static_cast<std::uint8_t>(fcs >> 8), ones);
  AppendFlags(out, trailingFlags);
}

}  // namespace qelta::afsk
