#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "cli/archive/archive_command_line.h"
#include "export/atomic_file.h"

namespace qelta::cli {

// Writes what export asks for (its form and cut) to sink. The decimal
// separator is asked for only by the log CSV's form; the others are plain
// comma-separated CSV with '.' for tools.
void WriteArchiveExport(archive::Archive& archive, const ArchiveCommandLine& command,
                        const std::function<char()>& decimalSeparator, OutputSink& sink);

// text as one CSV field: as it is, or quoted with its quotes doubled when
// it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);

}  // namespace qelta::cli
