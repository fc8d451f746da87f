#pragma once

// The live sources the command and the window start, and what must hold
// before one starts: what no waiting mends is said before a record or a
// CSV is created, so that none is left empty.

#include <cstdint>
#include <memory>
#include <string>

#include "ingest/tnc_address.h"
#include "tnc/live_source.h"

namespace qelta::tnc {

// A TNC over TCP or a serial line.
std::unique_ptr<LiveSource> MakeTncSource(const TncAddress& address);
// A log another program is still writing.
std::unique_ptr<LiveSource> MakeFollowedLog(const std::string& path);

// Why the TNC cannot be listened to at all (a serial device that does not
// exist), or an empty text.
std::string TncProblem(const TncAddress& address);
// Why the address names no TNC whatever is plugged in later (a serial
// "device" that is a file, a folder, /dev/null: no terminal), or an empty
// text. A usage error, refused at once.
std::string TncMisnamed(const TncAddress& address);
// Why the log cannot be followed at all, or an empty text.
std::string FollowedLogProblem(const std::string& path);

// The reception clock: milliseconds since 1970-01-01 UTC.
std::int64_t NowMs();

}  // namespace qelta::tnc
