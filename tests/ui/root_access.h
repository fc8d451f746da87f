#pragma once

namespace qelta::uitest {

// While alive, the calling thread is held to file permissions even when it
// runs as root: the capabilities that let root read and write any file are
// lowered, and raised again on destruction. Threads it starts meanwhile
// inherit the lowered set.
class WithoutRootAccess {
 public:
  WithoutRootAccess();
  ~WithoutRootAccess();
  WithoutRootAccess(const WithoutRootAccess&) = delete;
  WithoutRootAccess& operator=(const WithoutRootAccess&) = delete;

  // False when root's access could not be lowered, so permission cases
  // prove nothing.
  bool Held() const { return m_held; }

 private:
  bool m_held = true;
  bool m_lowered = false;
};

}  // namespace qelta::uitest
