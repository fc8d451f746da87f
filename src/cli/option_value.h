#pragma once

// Options that take a value, read the same way by every command: the long
// form as "--name VALUE" or "--name=VALUE", a short one as "-n VALUE" or
// "-nVALUE".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelta::cli {

struct OptionValue {
  std::string value;
  bool last = false;      // the option was the last argument: no value follows it
  bool attached = false;  // written in one argument ("--name=VALUE", "-nVALUE")
  // Given without a value: last, or as "--name=" with nothing after it.
  bool Missing() const { return last || (attached && value.empty()); }
};

// The option at args[i] when it is longName (or shortName, when there is
// one), moving i past a separate value; nothing when args[i] is neither.
std::optional<OptionValue> TakeOptionValue(const std::vector<std::string>& args, std::size_t& i,
                                           std::string_view longName, std::string_view shortName = {});

// The value alone, for a parser that judges an empty one itself: when the
// option is the last argument, error says that it needs a value.
std::optional<std::string> TakeValueOrError(const std::vector<std::string>& args, std::size_t& i,
                                            std::string_view longName, std::string& error,
                                            std::string_view shortName = {});

}  // namespace qelta::cli
