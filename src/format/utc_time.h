#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qelta {

// The longest text WriteUtcTime writes (a year of up to nine digits).
inline constexpr std::size_t MaxUtcTimeLength = 32;

// Milliseconds since 1970-01-01 UTC (not negative) as
// YYYY-MM-DDTHH:MM:SS.mmmZ at out; returns the end of the text. Years past
// 9999 take as many digits as they need.
char* WriteUtcTime(std::int64_t ms, char* out);
std::string UtcTime(std::int64_t ms);

// The same time in the form a file name can carry: YYYYMMDD-HHMMSSZ.
std::string UtcFileStamp(std::int64_t ms);

}  // namespace qelta
