#pragma once

#include <cstdint>

namespace qelta::bench {

// Resident memory of this process, from /proc/self/status, in KiB.
struct ResidentMemory {
  std::uint64_t currentKiB = 0;  // VmRSS
  std::uint64_t peakKiB = 0;     // VmHWM: the most resident since start or the last reset
};

ResidentMemory ReadResidentMemory();

// Starts the peak anew from the current resident size, so that a later peak
// belongs to what ran in between. Returns false when the kernel refuses.
bool ResetPeakMemory();

}  // namespace qelta::bench
