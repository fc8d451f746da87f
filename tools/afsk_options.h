/*
 * Holds the usage text and the command that parsing yields, whose action tells the caller what to
 * do next.
 */
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "afsk_modulator.h"

namespace qelta::afsk {

// The limits and defaults are typed out here, so a change to MaxPreamble, MaxGapSeconds or the
// AfskOptions defaults must be repeated in this text.
inline constexpr std::string_view AfskUsage =
    "usage: qelta-afsk [--preamble FLAGS] [--gap SECONDS] [-o FILE] LOG\n"
    "Plays the frames of a KISS log as a 1200-baud packet radio sends them (Bell 202\n"
    "AFSK): raw audio, 16-bit signed little-endian, 48000 samples a second, mono.\n"
    "Only data frames of KISS port 0 are sent; the others are counted and skipped.\n"
    "  --preamble FLAGS   HDLC flags before each frame, 1 to 1000 (default 32)\n"
    "  --gap SECONDS      silence before each frame and after the last, 0 to 60\n"
    "                     (default 0.1)\n"
    "  -o FILE            write to FILE (default: standard output, not a terminal)\n"
    "  LOG                the KISS log; - reads standard input\n"
    "Try: qelta-afsk pass.kss | direwolf -r 48000 -n 1 -b 16 -\n";

// Which fields count depends on action: error is set only for UsageError, and after Help the rest
// hold whatever was parsed before it.
struct AfskCommand {
  enum class Action { Modulate, Help, UsageError };
  Action action = Action::Modulate;
  AfskOptions options;
  std::string log;           // "-" is standard input
  std::string output = "-";  // "-" is standard output
  std::string error;         // for UsageError: what was wrong
};

// args excludes the program name.
AfskCommand ParseAfskArgs(std::span<const std::string_view> args);

}  // namespace qelta::afsk
