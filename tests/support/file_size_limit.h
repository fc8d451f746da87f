#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <functional>

namespace qelta::testing {

// Runs action with files limited to `bytes`: writes beyond fail with EFBIG,
// as they would on a full disk.
inline void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& action) {
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &small);
  action();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
}

}  // namespace qelta::testing
