#include "cli/locale_separator.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/program_folder.h"
#include "format/decimal_separator.h"

namespace qelta::cli {
namespace {

constexpr const char* ModuleName = "libqelta-locale.so";

// The module lies beside the program itself; "" when the program's own
// path is unknown (a bare name would make dlopen search LD_LIBRARY_PATH).
std::string ModulePath() {
  const std::string folder = ProgramFolder();
  return folder.empty() ? "" : folder + ModuleName;
}

}  // namespace

bool IsCLocaleName(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

std::string NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "";
}

char LocaleDecimalSeparator(const std::function<void(std::string_view)>& warn) {
  const std::string locale = NumericLocaleName();
  if (IsCLocaleName(locale)) return '.';  // Qt gives "." for these too
  const std::string path = ModulePath();
  // Kept loaded: Qt does not unload cleanly.
  void* module = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  using DecimalPoint = int (*)(char*, int);
  const auto decimalPoint =
      module ? reinterpret_cast<DecimalPoint>(::dlsym(module, "QeltaLocaleDecimalPoint")) : nullptr;
  if (!decimalPoint) {
    const char* error = path.empty() ? nullptr : ::dlerror();
    const std::string reason = error ? error : path.empty() ? "the program's own folder is unknown" : path;
    warn("qelta-decode: cannot load the locale data for '" + locale + "' (" + reason +
         "); writing '.' as the decimal separator\n");
    return '.';
  }
  char text[16];
  const int length = decimalPoint(text, sizeof text);
  return DecimalSeparatorFor(length < 0 ? std::string() : std::string(text, static_cast<std::size_t>(length)));
}

}  // namespace qelta::cli
