// libFuzzer entry: any bytes are a log. A violated invariant aborts, so the
// fuzzer keeps the input like a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "log_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = qelta::fuzz::CheckLog({data, size});
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_log: invariant violated: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
