#pragma once

#include "cli/console.h"
#include "cli/upload/upload_command_line.h"

namespace qelta::cli {

// Runs qelta-archive upload on Qt Core's event loop (the caller made the
// application object); returns the exit status.
int RunUploadCommand(const UploadCommandLine& command, const Console& console);

}  // namespace qelta::cli
