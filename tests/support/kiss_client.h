#pragma once

// A client of a KISS TCP port on this machine that keeps every byte the TNC
// sends, for comparing with what was put on the air.

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace qelta::testing {

// Complete KISS frames in bytes that hold at least one byte between their
// FENDs (empty frames are padding).
std::size_t CountKissFrames(std::span<const std::uint8_t> bytes);

class KissClient {
 public:
  // Connects to 127.0.0.1:port; throws std::runtime_error naming the port
  // when it cannot.
  explicit KissClient(int port);
  ~KissClient();
  KissClient(const KissClient&) = delete;
  KissClient& operator=(const KissClient&) = delete;

  // Reads until the bytes received hold frames complete frames, the TNC
  // closes the connection, or timeout passes; returns every byte received
  // since the connection opened.
  const std::vector<std::uint8_t>& ReadFrames(std::size_t frames, std::chrono::milliseconds timeout);

  const std::vector<std::uint8_t>& Received() const { return m_received; }
  bool Closed() const { return m_closed; }

 private:
  int m_fd = -1;
  std::vector<std::uint8_t> m_received;
  bool m_closed = false;
};

}  // namespace qelta::testing
