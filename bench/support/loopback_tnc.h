#pragma once

// A TNC played by a KISS server on the loopback interface: one client, the
// program under measurement, and bytes sent to it as fast as it reads.

#include <cstdint>
#include <vector>

namespace qelta::bench {

class LoopbackTnc {
 public:
  // Listens on a free port of 127.0.0.1.
  LoopbackTnc();
  ~LoopbackTnc();
  LoopbackTnc(const LoopbackTnc&) = delete;
  LoopbackTnc& operator=(const LoopbackTnc&) = delete;

  int Port() const { return m_port; }
  // Waits up to 20 s for the client; false when none came.
  bool Accept();
  // Sends every byte, or stops when the client is gone.
  void Send(const std::vector<std::uint8_t>& bytes);

 private:
  int m_listener = -1;
  int m_client = -1;
  int m_port = 0;
};

}  // namespace qelta::bench
