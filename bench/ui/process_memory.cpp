/*
 * Picks two sizes out of the kernel's status text word by word and asks it to restart the peak.
 */
#include "process_memory.h"

#include <fstream>
#include <string>

namespace qelta::bench {

ResidentMemory ReadResidentMemory() {
  ResidentMemory memory;
  std::ifstream status("/proc/self/status");
  std::string key;
  std::uint64_t kib = 0;
  while (status >> key) {
    if (key == "VmRSS:" && status >> kib) memory.currentKiB = kib;
    if (key == "VmHWM:" && status >> kib) memory.peakKiB = kib;
  }
  return memory;
}

bool ResetPeakMemory() {
  // "5" resets the peak resident size (Linux 4.0 and later).
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  // The buffered write goes out here, so a refusal shows in the state returned next.
  clearRefs.flush();
  return static_cast<bool>(clearRefs);
}

}  // namespace qelta::bench
