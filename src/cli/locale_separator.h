#pragma once

namespace qelta::cli {

// The decimal separator of the user's locale (LC_ALL, then LC_NUMERIC,
// then LANG), as the window takes it.
char LocaleDecimalSeparator();

}  // namespace qelta::cli
