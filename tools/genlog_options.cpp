/*
 * Turns the arguments into a GenlogCommand in one pass, starting from the defaults and letting a
 * repeated option overwrite the earlier value. Help and the first mistake both end the pass at
 * once, so whichever comes first decides the outcome. No argument at all is valid and generates
 * the default log.
 */
#include "genlog_options.h"

#include "option_values.h"

namespace qelta::genlog {
namespace {

using options::ParseNumber;
using options::Quoted;

constexpr double MaxOthersRatio = 100.0;

GenlogCommand Fail(std::string error) {
  GenlogCommand command;
  command.action = GenlogCommand::Action::UsageError;
  command.error = std::move(error);
  return command;
}

// Applies one option that takes a value; returns an error text or "".
std::string ApplyValue(GenlogCommand& command, std::string_view option, std::string_view value) {
  const std::string shown = Quoted(value);
  if (option == "--beacons") {
    const auto n = ParseNumber<std::uint64_t>(value);
    if (!n) return "--beacons needs a whole number, not " + shown;
    command.options.beacons = *n;
  } else if (option == "--others-ratio") {
    const auto r = ParseNumber<double>(value);
    // The empty result is tested before *r is read, and the negated range also refuses NaN.
    if (!r || !(*r >= 0.0 && *r <= MaxOthersRatio)) return "--others-ratio needs a number from 0 to 100, not " + shown;
    command.options.othersRatio = *r;
  } else if (option == "--seed") {
    const auto s = ParseNumber<std::uint64_t>(value);
    if (!s) return "--seed needs a whole number, not " + shown;
    command.options.seed = *s;
  } else {
    if (value.empty()) return "-o needs a file name";
    command.output = value;
  }
  return "";
}

// The options listed here and the branches of ApplyValue must match, since its last branch takes
// any other option for -o.
bool TakesValue(std::string_view option) {
  return option == "--beacons" || option == "--others-ratio" || option == "--seed" || option == "-o";
}

}  // namespace

GenlogCommand ParseGenlogArgs(std::span<const std::string_view> args) {
  GenlogCommand command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      command.action = GenlogCommand::Action::Help;
      return command;
    }
    if (arg == "--awkward") {
      command.options.awkward = true;
    } else if (TakesValue(arg)) {
      if (i + 1 == args.size()) return Fail(std::string(arg) + " needs a value");
      // The next argument is taken as the value whatever it looks like: "-o --seed" writes to a
      // file called --seed.
      if (std::string error = ApplyValue(command, arg, args[++i]); !error.empty()) return Fail(error);
    } else {
      return Fail("unknown argument " + Quoted(arg));
    }
  }
  return command;
}

}  // namespace qelta::genlog
