#pragma once

// The network database's stand-in (sids_stand_in.py) as a test runs it: a
// Python process on 127.0.0.1, over HTTP or HTTPS, told how to answer
// through a file, logging every post it got.
#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace qelta::testing {

// A certificate authority made for the test with openssl, and a server
// certificate for 127.0.0.1 signed by it.
struct TestCertificates {
  std::string authority, serverCert, serverKey;
};
// Makes them in folder; false when openssl could not.
bool MakeTestCertificates(const std::string& folder, TestCertificates& made);

struct Post {
  int status = 0;  // answered; 0 for hang and close
  std::string body;
};

class SidsStandIn {
 public:
  // Starts it on a free port (over HTTPS when tls is given), at the
  // niceness given (a benchmark runs it at 19, so that its Python does not
  // take the cores from the program measured).
  explicit SidsStandIn(const TestCertificates* tls = nullptr, int niceness = 0);
  ~SidsStandIn();
  SidsStandIn(const SidsStandIn&) = delete;
  SidsStandIn& operator=(const SidsStandIn&) = delete;

  bool Running() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  std::string Url() const;
  // accept, refuse REASON, fail, busy RETRY-AFTER, hang, close.
  void Behave(const std::string& behaviour);
  // Gone: connections are refused until Start, on the same port.
  void Stop();
  void Start();
  std::vector<Post> Posts() const;
  // Waits until count posts answered with status were logged (30 s at
  // most); false when they did not come.
  bool WaitForPosts(int status, std::size_t count, int timeoutMs = 30'000) const;

 private:
  TempDir m_dir;
  const TestCertificates* m_tls;
  int m_niceness;
  int m_port = 0;
  pid_t m_pid = -1;
};

}  // namespace qelta::testing
