/*
 * Describes the generator's command line to the user and carries its parsed form to the program,
 * with the generator's own options nested inside.
 */
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "log_generator.h"

namespace qelta::genlog {

// Keep this one string literal: the program prints it through data(), which relies on the closing
// null. The ratio limit is repeated here from the parser.
inline constexpr std::string_view GenlogUsage =
    "usage: qelta-genlog [--beacons N] [--others-ratio R] [--seed S] [--awkward] [-o FILE]\n"
    "Writes a KISS log of satellite passes: N beacons of JQ1YGU (default 48) among\n"
    "about R frames of other stations per beacon (default 1). The same options give\n"
    "the same bytes on every machine.\n"
    "  --beacons N        good beacons to write\n"
    "  --others-ratio R   other stations' frames per beacon on average, 0 to 100\n"
    "  --seed S           chooses the passes and the traffic (default 1)\n"
    "  --awkward          mix in frames a decoder must reject and framing oddities\n"
    "  -o FILE            write to FILE (default: standard output, not a terminal)\n";

// A default-made command is ready to run and writes to standard output; error has text only for
// UsageError.
struct GenlogCommand {
  enum class Action { Generate, Help, UsageError };
  Action action = Action::Generate;
  GenOptions options;
  std::string output = "-";  // "-" is standard output
  std::string error;         // for UsageError: what was wrong
};

// args excludes the program name.
GenlogCommand ParseGenlogArgs(std::span<const std::string_view> args);

}  // namespace qelta::genlog
