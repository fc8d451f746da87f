#pragma once

#include <string_view>

namespace qelta::cli {

// Writes all of text to fd, again after a signal cut a write short; false
// when it could not.
bool WriteTo(int fd, std::string_view text);

}  // namespace qelta::cli
