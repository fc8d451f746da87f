#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ingest/log_loader.h"

namespace qelta::cli {

// The summary of a log: frames read, beacons decoded, frames rejected by
// reason, timestamps (when there were any) and where the CSV went;
// cutShortAs as LoadSummary's.
std::string Summary(const std::string& log, const LoadReport& report, const std::string& csvName,
                    std::string_view cutShortAs = {});

// --verbose: a frame not taken as a beacon, and a timestamp frame.
std::string RejectionLine(const std::string& log, const RejectedFrame& frame);
std::string TimestampLine(const std::string& log, std::uint64_t offset, std::optional<std::int64_t> ms);

}  // namespace qelta::cli
