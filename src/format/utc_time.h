#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelta {

// Milliseconds since 1970-01-01 00:00 UTC as "YYYY-MM-DDTHH:MM:SS.mmmZ"
// (ISO 8601, always UTC, always the milliseconds). Years 0 to 9999.
std::string FormatUtcMillis(std::int64_t ms);

// "YYYY-MM-DD HH:MM:SS" (UTC) as milliseconds since 1970-01-01, or nothing
// when the text is not exactly that, or names no real date and time.
std::optional<std::int64_t> ParseUtcSeconds(std::string_view text);

}  // namespace qelta
