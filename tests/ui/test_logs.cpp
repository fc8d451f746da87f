/*
 * Builds beacon info fields with known contents and wraps them as KISS log bytes that a test can
 * write to disk. Every field starts zeroed, so whatever a builder doesn't set stays zero.
 */
#include "test_logs.h"

#include <fstream>

namespace qelta::uitest {
namespace {

// Stores the counter high byte first in bytes 4 to 7: 400000 is 0x00061A80 and becomes 00 06 1A
// 80.
void PutCounter(InfoField& info, std::uint32_t counter) {
  for (int i = 0; i < 4; ++i)
    info[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(counter >> (24 - 8 * i));
}

}  // namespace

InfoField FirstBeacon() {
  InfoField info{};
  info[0] = 147;
  framegen::PutCount(info, 2, 4660);
  PutCounter(info, 3);
  framegen::PutCount(info, 20, 2048);
  framegen::PutCount(info, 32, 1000);
  return info;
}

InfoField SecondBeacon() {
  InfoField info{};
  PutCounter(info, 400000);
  framegen::PutCount(info, 32, 2000);
  return info;
}

InfoField LongTimeBeacon() {
  InfoField info{};
  // Two counts a second: 24855 days give 4294944000, and one more day would overflow 32 bits.
  PutCounter(info, 24855u * 86400u * 2u);
  return info;
}

InfoField CurrentBeacon(std::uint16_t x) {
  InfoField info{};
  framegen::PutCount(info, 32, x);
  return info;
}

Bytes Beacons(const std::vector<InfoField>& infos) {
  Bytes log;
  for (const InfoField& info : infos) framegen::Append(log, framegen::KissWrap(framegen::BeaconFrame(info)));
  return log;
}

Bytes OtherStation() {
  return framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", 7}, Bytes{'h', 'e', 'l', 'l', 'o'}));
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qelta::uitest
