/*
 * Builds the form-encoded text of one telemetry POST. The SidsBodies constructor works out the
 * fields that depend on the station alone, as two strings that fit around the time and the frame;
 * Body then joins the pieces in field order. SidsBody takes the same path for a single frame, so
 * both give the same text.
 */
#include "network/sids_body.h"

#include <cmath>

#include "format/fixed_form.h"
#include "format/utc_time.h"

namespace qelta::network {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr int CoordinateDecimals = 4;

// Compares ASCII ranges because std::isalnum follows the locale and could let other bytes through
// unescaped.
bool StaysAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

// Four decimals of the size, and the hemisphere's letter; zero counts as
// north or east (a text like "0.0000S" would look like a sign error).
std::string Coordinate(double degrees, char positive, char negative) {
  // The letter carries the sign, so the size is formatted without it: -0.13 gives "0.1300W". Zero
  // is judged on the finished text, not the number: -0.00001 becomes "0.0000", which holds nothing
  // but 0 and '.', and gets the positive letter.
  std::string text = FixedDecimals(std::fabs(degrees), CoordinateDecimals, '.');
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  text += degrees < 0 && !zero ? negative : positive;
  return text;
}

}  // namespace

std::string_view QeltaVersion() { return QELTA_VERSION; }

std::string FormEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, a byte such as 0xE9 is negative and c >> 4 would index before
    // HexDigits. As unsigned it gives 14 and 9, so "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if (StaysAsIs(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += HexDigits[c >> 4];
      out += HexDigits[c & 0x0F];
    }
  }
  return out;
}

std::string LongitudeText(double degrees) { return Coordinate(degrees, 'E', 'W'); }
std::string LatitudeText(double degrees) { return Coordinate(degrees, 'N', 'S'); }

std::string UpperHex(std::span<const std::uint8_t> bytes) {
  std::string out(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = HexDigits[bytes[i] >> 4];
    out[2 * i + 1] = HexDigits[bytes[i] & 0x0F];
  }
  return out;
}

std::string SidsBody(std::span<const std::uint8_t> frame, std::int64_t receivedMs, const Station& station) {
  return SidsBodies(station).Body(frame, receivedMs);
}

// Only the callsign and the version need FormEscape: the number and the coordinates are made of
// characters it would keep.
SidsBodies::SidsBodies(const Station& station)
    : m_station("noradID=" + std::to_string(station.norad.value_or(0)) + "&source=" + FormEscape(station.callsign) +
                "&timestamp="),
      m_place("&locator=longLat&longitude=" + LongitudeText(station.longitude) +
              "&latitude=" + LatitudeText(station.latitude) + "&version=" + FormEscape(QeltaVersion())) {}

std::string SidsBodies::Body(std::span<const std::uint8_t> frame, std::int64_t receivedMs) const {
  std::string body;
  // The 40 covers the time and "&frame=": 24 characters of time, 4 more because two colons become
  // %3A, and 7 for the field name make 35, so the body is built without growing.
  body.reserve(m_station.size() + 40 + frame.size() * 2 + m_place.size());
  body += m_station;
  body += FormEscape(UtcTime(receivedMs));
  body += "&frame=";
  body += UpperHex(frame);
  body += m_place;
  return body;
}

}  // namespace qelta::network
