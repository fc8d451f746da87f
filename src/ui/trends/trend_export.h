#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "archive/archive.h"

namespace qelta::ui {

// Writes the CSV of the archived beacons whose ids are given (any order),
// as the archive's export with reception times writes them: header with
// the reception column, then one line per beacon in archive order. The
// file is complete or not there; throws QeltaError.
void WriteTrendCsv(archive::Archive& archive, std::span<const std::int64_t> ids, const std::string& path,
                   char decimalSeparator);

}  // namespace qelta::ui
