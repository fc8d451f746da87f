/*
 * Turns the text a user gives for a KISS source into a TncAddress, and an address back into text.
 * The first character picks the parser: '/' or '.' means a serial device path, while anything
 * else, empty text included, is tried as HOST:PORT. Both parsers split at the last separator and
 * check the number after it; a failure returns none with the reason in *error, which success
 * leaves untouched.
 */
#include "ingest/tnc_address.h"

namespace qelta {
namespace {

// A decimal number from 1 to max, nothing else.
std::optional<std::int64_t> Number(const std::string& text, std::int64_t max) {
  // Ten digits keep value below 10^10, far from overflow; leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > max) return std::nullopt;
  return value;
}

std::optional<TncAddress> Serial(const std::string& text, std::string* error) {
  TncAddress address;
  address.kind = TncAddress::Kind::Serial;
  const auto at = text.rfind('@');
  // Without an '@', at is npos, so substr takes the whole text and baud keeps its default of 9600.
  address.device = text.substr(0, at);
  if (at != std::string::npos) {
    const auto baud = Number(text.substr(at + 1), 4'000'000);
    if (!baud) {
      *error = "bad speed '" + text.substr(at + 1) + "' in source '" + text + "' (give bits per second, e.g. @9600)";
      return std::nullopt;
    }
    address.baud = static_cast<std::int32_t>(*baud);
  }
  if (address.device.empty() || address.device.back() == '/') {
    *error = "no device in source '" + text + "'";
    return std::nullopt;
  }
  return address;
}

std::optional<TncAddress> Tcp(const std::string& text, std::string* error) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) {
    *error = "bad source '" + text + "' (give HOST:PORT, or a serial device path such as /dev/ttyUSB0@9600)";
    return std::nullopt;
  }
  TncAddress address;
  address.host = text.substr(0, colon);
  // "[::1]:8001" splits at its last colon and is stored as the bare ::1. The size test keeps a
  // lone "[" from matching as both brackets.
  if (address.host.size() >= 2 && address.host.front() == '[' && address.host.back() == ']') {
    address.host = address.host.substr(1, address.host.size() - 2);
  } else if (address.host.find(':') != std::string::npos) {
    *error = "bad source '" + text + "' (write an IPv6 address in brackets: [::1]:8001)";
    return std::nullopt;
  }
  if (address.host.empty()) {
    *error = "no host in source '" + text + "'";
    return std::nullopt;
  }
  const auto port = Number(text.substr(colon + 1), 65535);
  if (!port) {
    *error = "bad port '" + text.substr(colon + 1) + "' in source '" + text + "' (1 to 65535)";
    return std::nullopt;
  }
  address.port = static_cast<std::uint16_t>(*port);
  return address;
}

}  // namespace

std::string TncAddress::Describe() const {
  if (kind == Kind::Serial) return device + "@" + std::to_string(baud);
  // Puts back the brackets that parsing removed, so that the text can be parsed again.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<TncAddress> ParseTncAddress(const std::string& text, std::string* error) {
  if (!text.empty() && (text[0] == '/' || text[0] == '.')) return Serial(text, error);
  return Tcp(text, error);
}

}  // namespace qelta
