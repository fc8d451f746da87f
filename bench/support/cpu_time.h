#pragma once

// CPU time a process has used, in all and per thread, from /proc: where
// the time of a run went without a profiler. Per thread also the time it
// was ready to run but waited for a core: what other work took from it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace qelta::bench {

struct ThreadCpu {
  int id = 0;
  std::string name;    // as the thread named itself (15 characters at most)
  double seconds = 0;  // on a core
  double waited = 0;   // ready to run, waiting for a core
};

// The whole process's CPU seconds so far (user and system, threads ended
// included, to the clock tick); 0 when it is gone.
double ProcessCpuSeconds(pid_t pid);
// Each live thread's times so far (to the nanosecond).
std::vector<ThreadCpu> ThreadsCpu(pid_t pid);
// Per thread, the times between two readings (threads only in after count
// from their start), most CPU first.
std::vector<ThreadCpu> CpuBetween(const std::vector<ThreadCpu>& before, const std::vector<ThreadCpu>& after);

}  // namespace qelta::bench
