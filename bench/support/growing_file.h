#pragma once

// Watching the files a live run writes: the measurement ends when its CSV
// holds every line.

#include <cstdint>
#include <string>

namespace qelta::bench {

// The file's size, 0 when it does not exist.
std::uintmax_t SizeOf(const std::string& path);
// Waits, polling every 50 µs so that the wait itself adds little, until
// the file reaches size; false after limitSeconds.
bool WaitForSize(const std::string& path, std::uintmax_t size, double limitSeconds);
// The first .csv file in folder, or "".
std::string CsvIn(const std::string& folder);

}  // namespace qelta::bench
