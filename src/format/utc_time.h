#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// "YYYY-MM-DD HH:MM:SS" (UTC) as milliseconds since 1970-01-01, or nothing
// when the text is not exactly that, names no real date and time, or lies
// before 1970 (reception times are never earlier).
std::optional<std::int64_t> ParseUtcSeconds(std::string_view text);

// "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DDTHH:MM:SS.mmmZ" (UTC, the form
// WriteUtcTime writes) as milliseconds since 1970-01-01, or nothing on the
// same terms as ParseUtcSeconds.
std::optional<std::int64_t> ParseUtcTime(std::string_view text);

}  // namespace qelta
