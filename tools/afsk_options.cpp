/*
 * Reads the command line in one pass from left to right, starting from the defaults in AfskCommand
 * and overwriting what is given. An option that takes a value uses up two arguments, and anything
 * else must be the single log. The first mistake ends the pass with a new command that holds only
 * the error, so earlier settings are dropped.
 */
#include "afsk_options.h"

#include "option_values.h"

namespace qelta::afsk {
namespace {

using options::ParseNumber;
using options::Quoted;

constexpr int MaxPreamble = 1000;
constexpr double MaxGapSeconds = 60.0;

AfskCommand Fail(std::string error) {
  AfskCommand command;
  command.action = AfskCommand::Action::UsageError;
  command.error = std::move(error);
  return command;
}

// ApplyValue treats whatever it does not name as -o, so an option added here needs its own branch
// there.
bool TakesValue(std::string_view option) { return option == "--preamble" || option == "--gap" || option == "-o"; }

// Applies one option that takes a value; returns an error text or "".
std::string ApplyValue(AfskCommand& command, std::string_view option, std::string_view value) {
  const std::string shown = Quoted(value);
  if (option == "--preamble") {
    const auto n = ParseNumber<int>(value);
    if (!n || *n < 1 || *n > MaxPreamble) return "--preamble needs a whole number from 1 to 1000, not " + shown;
    command.options.leadingFlags = *n;
  } else if (option == "--gap") {
    const auto s = ParseNumber<double>(value);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!s || !(*s >= 0.0 && *s <= MaxGapSeconds)) return "--gap needs seconds from 0 to 60, not " + shown;
    command.options.gapSeconds = *s;
  } else {
    if (value.empty()) return "-o needs a file name";
    command.output = value;
  }
  return "";
}

}  // namespace

AfskCommand ParseAfskArgs(std::span<const std::string_view> args) {
  AfskCommand command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      command.action = AfskCommand::Action::Help;
      return command;
    }
    if (TakesValue(arg)) {
      if (i + 1 == args.size()) return Fail(std::string(arg) + " needs a value");
      if (std::string error = ApplyValue(command, arg, args[++i]); !error.empty()) return Fail(error);
    } else if (arg.size() > 1 && arg.front() == '-') {
      // A lone "-" is one character long, so it passes this test and becomes the log.
      return Fail("unknown option " + Quoted(arg));
    } else if (!command.log.empty()) {
      return Fail("one log at a time, not also " + Quoted(arg));
    } else {
      command.log = arg;
    }
  }
  if (command.log.empty()) return Fail("no log given");
  return command;
}

}  // namespace qelta::afsk
