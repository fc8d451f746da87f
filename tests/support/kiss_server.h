#pragma once

// A KISS TCP server on the loopback interface that plays a TNC: it takes
// one client at a time, sends it bytes in whatever pieces the test
// chooses, drops it, and can go away and come back on the same port.
#include <cstdint>
#include <span>

namespace qelta::testing {

class KissServer {
 public:
  // Picks a free port; not yet listening.
  KissServer();
  ~KissServer();
  KissServer(const KissServer&) = delete;
  KissServer& operator=(const KissServer&) = delete;

  std::uint16_t Port() const { return m_port; }
  void Listen();
  // Stops listening: connecting is refused until Listen again.
  void Close();
  // Waits for the client (up to 20 s, or timeoutMs); false when none came.
  // With 0, takes only a client that has already connected: the kernel
  // completes a connection before it is accepted.
  bool Accept(int timeoutMs = 20'000);
  // Sends the bytes in pieces of the given sizes, repeated, with a short
  // pause now and then so that they arrive as separate reads.
  void Send(std::span<const std::uint8_t> bytes, std::span<const std::size_t> pieces);
  // True when the client has sent nothing so far (a listener must not).
  bool ReceivedNothing();
  // Drops the client.
  void Drop();

 private:
  std::uint16_t m_port = 0;
  int m_listener = -1;
  int m_client = -1;
};

}  // namespace qelta::testing
