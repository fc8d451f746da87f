/*
 * Matches one argument against an option's names and splits off its value, which is the rest of
 * the same argument or the next one. The caller's index moves just when a separate value is taken.
 */
#include "cli/option_value.h"

namespace qelta::cli {

std::optional<OptionValue> TakeOptionValue(const std::vector<std::string>& args, std::size_t& i,
                                           std::string_view longName, std::string_view shortName) {
  const std::string_view arg = args[i];
  OptionValue taken;
  if (arg == longName || (!shortName.empty() && arg == shortName)) {
    taken.last = i + 1 == args.size();
    if (!taken.last) taken.value = args[++i];
    return taken;
  }
  taken.attached = true;
  // With longName "--to", "--to=x" gives "x", while "--tone" fails at the '=' test.
  if (arg.size() > longName.size() && arg.starts_with(longName) && arg[longName.size()] == '=') {
    taken.value = arg.substr(longName.size() + 1);
    return taken;
  }
  if (!shortName.empty() && arg.size() > shortName.size() && arg.starts_with(shortName)) {
    taken.value = arg.substr(shortName.size());
    return taken;
  }
  return std::nullopt;
}

std::optional<std::string> TakeValueOrError(const std::vector<std::string>& args, std::size_t& i,
                                            std::string_view longName, std::string& error, std::string_view shortName) {
  auto taken = TakeOptionValue(args, i, longName, shortName);
  if (!taken) return std::nullopt;
  // i has not moved in this case, so args[i] is still the option's own name.
  if (taken->last) error = "option '" + args[i] + "' needs a value";
  return std::move(taken->value);
}

}  // namespace qelta::cli
