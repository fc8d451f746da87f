#pragma once

#include "cli/archive/archive_command_line.h"
#include "cli/console.h"

namespace qelta::cli {

// Runs a parsed qelta-archive command line; returns the exit status (0 all
// done, 1 any file or the archive failed, 2 usage error). The decimal
// separator is asked for only when a CSV is written.
int RunArchiveCommand(const ArchiveCommandLine& command, const std::function<char()>& decimalSeparator,
                      const Console& console);

}  // namespace qelta::cli
