#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qelta::cli {

// The locale that decides how numbers are written: the first of LC_ALL,
// LC_NUMERIC and LANG that is set and not empty ("" when none is).
std::string NumericLocaleName();

// Whether a locale name means the C locale, whatever its character set
// ("C.UTF-8"); "" (no locale named) counts as C.
bool IsCLocaleName(const std::string& name);

// The decimal separator of the user's locale, as the window takes it from
// Qt. The C and POSIX locales (and none at all) write "."; any other is
// looked up through Qt, loaded only then from the module beside the
// program. If that cannot be loaded, warn is told why and "." is used.
char LocaleDecimalSeparator(const std::function<void(std::string_view)>& warn);

}  // namespace qelta::cli
