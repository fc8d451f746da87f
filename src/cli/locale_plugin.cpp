// The locale's decimal point from Qt's locale data, in a module of its own:
// qelta-decode loads it (and with it Qt and ICU) only when the environment
// names a locale other than C or POSIX, so most batch runs start without
// them.
#include <QLocale>

#include <cstring>

// Writes the decimal point as UTF-8 and a terminating NUL into out; returns
// its length, or -1 when it does not fit.
extern "C" __attribute__((visibility("default"))) int QeltaLocaleDecimalPoint(char* out, int size) {
  const QByteArray text = QLocale::system().decimalPoint().toUtf8();
  if (text.size() + 1 > size) return -1;
  std::memcpy(out, text.constData(), static_cast<std::size_t>(text.size()) + 1);
  return static_cast<int>(text.size());
}
