#pragma once

#include <string>
#include <utility>

namespace qelta::cli {

// What a command's parser gives for arguments it refuses: Line is the
// command's own result, with an Action that has UsageError and the message
// in error.
template <typename Line>
Line UsageErrorOf(std::string message) {
  Line result;
  result.action = Line::Action::UsageError;
  result.error = std::move(message);
  return result;
}

}  // namespace qelta::cli
