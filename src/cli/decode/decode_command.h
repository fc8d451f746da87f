#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/console.h"
#include "cli/decode/command_line.h"

namespace qelta::cli {

// Runs a parsed command line; returns the exit status (0 all written, 1 any
// log failed, 2 usage error).
int RunCommand(const CommandLine& command, char decimalSeparator, const Console& console);

}  // namespace qelta::cli
