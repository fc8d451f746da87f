#pragma once

namespace qelta::cli {

// The decimal separator of the user's locale (LC_ALL, then LC_NUMERIC,
// then LANG), as the window takes it; "." when the locale's separator is not
// a single ASCII character.
char LocaleDecimalSeparator();

}  // namespace qelta::cli
