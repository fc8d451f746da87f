#pragma once

// The HTTP Retry-After header (RFC 9110, 10.2.3): how long to wait before
// asking again, either as a number of seconds
//
//   Retry-After: 120
//
// or as the time to ask again, an HTTP-date in any of its three forms:
//
//   Sun, 06 Nov 1994 08:49:37 GMT     (IMF-fixdate, the one to send)
//   Sunday, 06-Nov-94 08:49:37 GMT    (obsolete RFC 850 form)
//   Sun Nov  6 08:49:37 1994          (obsolete asctime form)

#include <cstdint>
#include <optional>
#include <string_view>

namespace qelta::network {

// The wait in milliseconds that value asks for, given the time now
// (milliseconds since 1970-01-01 UTC); 0 for a date already past. Nothing
// when value is neither form.
std::optional<std::int64_t> RetryAfterMs(std::string_view value, std::int64_t nowMs);

// An HTTP-date as milliseconds since 1970-01-01 UTC; nothing when it is not
// one of the three forms or names no real date.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

}  // namespace qelta::network
