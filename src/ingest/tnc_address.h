#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qelta {

// Where a live KISS stream comes from, as the user names it: "HOST:PORT"
// for KISS over TCP ("[::1]:8001" for an IPv6 address), or a serial
// device path with an optional speed, "/dev/ttyUSB0@9600".
struct TncAddress {
  enum class Kind { Tcp, Serial };
  Kind kind = Kind::Tcp;
  std::string host;  // Tcp
  std::uint16_t port = 0;
  std::string device;  // Serial
  std::int32_t baud = 9600;

  // "127.0.0.1:8001", "/dev/ttyUSB0@9600": how messages name it.
  std::string Describe() const;
};

inline constexpr std::int32_t DefaultBaud = 9600;

// The source named by text, or none with the reason in *error.
std::optional<TncAddress> ParseTncAddress(const std::string& text, std::string* error);

}  // namespace qelta
