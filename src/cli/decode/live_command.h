#pragma once

#include "cli/decode/command_line.h"
#include "cli/decode/decode_command.h"

namespace qelta::cli {

// Runs --listen or --follow on Qt Core's event loop (the caller made the
// application object) until SIGINT or SIGTERM, which the caller has blocked
// in every thread so that they arrive here as events; returns the exit
// status: 0 when ended by a signal, 1 when something could not be waited
// out (a record folder or CSV that cannot be written, a device that does
// not exist), 2 for a source that names no TNC (a serial "device" that is
// no terminal).
int RunLiveCommand(const CommandLine& command, char decimalSeparator, const Console& console);

// The signals that end listening, blocked in the calling thread (and the
// threads it starts afterwards).
void BlockStopSignals();

}  // namespace qelta::cli
