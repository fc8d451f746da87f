#pragma once

// The HTTP Link header (RFC 8288) that names the next page of an answer:
//
//   Link: <https://host/api/telemetry/?cursor=abc>; rel="next", <...>; rel="prev"
//
// a comma-separated list of link values, each a URI in angle brackets (which
// may itself hold commas and semicolons) followed by ";"-separated
// parameters. The rel parameter is a space-separated list of relation types,
// compared without regard to case; its value may be a token or a quoted
// string.

#include <optional>
#include <string>
#include <string_view>

namespace qelta::network {

// The URI of the link whose relations include "next", as written (it may be
// relative); nothing when there is none. Throws QeltaError naming the header
// when it is malformed.
std::optional<std::string> NextPageLink(std::string_view header);

}  // namespace qelta::network
