#include "cli/locale_separator.h"

#include <QLocale>

namespace qelta::cli {

// Qt's locale data, so the batch command writes the same separator as the
// window for the same environment, whether or not the system has generated
// that locale.
char LocaleDecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 0x80) return static_cast<char>(point.at(0).unicode());
  return '.';
}

}  // namespace qelta::cli
