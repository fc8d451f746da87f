/*
 * Builds a frame from the inside out: addresses and information field behind the command byte,
 * then escaping, then the FENDs around it. The steps are separate so that callers can alter a
 * frame or its wire bytes in between.
 */
#include "frame_builder.h"

namespace qelta::framegen {
namespace {

constexpr std::uint8_t Fend = 0xC0, Fesc = 0xDB, Tfend = 0xDC, Tfesc = 0xDD;
constexpr std::uint8_t UiControl = 0x03, NoLayer3 = 0xF0;

void PutAddress(Bytes& out, Address a, bool last) {
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < a.call.size() ? a.call[i] : ' ';
    // Address characters sit one bit up, leaving bit 0 as the end-of-address mark: 'A' 0x41 goes
    // out as 0x82.
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) << 1));
  }
  // C bit and the two reserved bits set, as TNCs send them.
  out.push_back(static_cast<std::uint8_t>(0x60 | ((a.ssid & 0x0F) << 1) | (last ? 0x01 : 0x00)));
}

}  // namespace

Bytes UiFrame(Address destination, Address source, const Bytes& info, std::uint8_t kissCommand) {
  Bytes frame{kissCommand};
  PutAddress(frame, destination, false);
  PutAddress(frame, source, true);
  frame.push_back(UiControl);
  frame.push_back(NoLayer3);
  Append(frame, info);
  return frame;
}

Bytes BeaconFrame(const InfoField& info) {
  return UiFrame({"JBEACN", 0}, {"JQ1YGU", 0}, Bytes(info.begin(), info.end()));
}

Bytes KissEscape(const Bytes& frame) {
  Bytes out;
  out.reserve(frame.size() + 8);
  AppendKissEscaped(out, frame);
  return out;
}

// One pass over the input, so an inserted FESC is not escaped again: C0 DB becomes DB DC DB DD.
void AppendKissEscaped(Bytes& out, const Bytes& frame) {
  for (const std::uint8_t b : frame) {
    if (b == Fend) {
      out.push_back(Fesc);
      out.push_back(Tfend);
    } else if (b == Fesc) {
      out.push_back(Fesc);
      out.push_back(Tfesc);
    } else {
      out.push_back(b);
    }
  }
}

Bytes KissWrap(const Bytes& frame) {
  Bytes out{Fend};
  Append(out, KissEscape(frame));
  out.push_back(Fend);
  return out;
}

void Append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

// Writes two bytes, so index may be at most 74.
void PutCount(InfoField& info, int index, std::uint16_t count) {
  info[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(count >> 8);
  info[static_cast<std::size_t>(index) + 1] = static_cast<std::uint8_t>(count & 0xFF);
}

}  // namespace qelta::framegen
