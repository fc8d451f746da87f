#include "cli/locale_separator.h"

#include <QLocale>

#include "format/decimal_separator.h"

namespace qelta::cli {

// Qt's locale data, so the batch command writes the same separator as the
// window for the same environment, whether or not the system has generated
// that locale.
char LocaleDecimalSeparator() { return DecimalSeparatorFor(QLocale::system().decimalPoint().toStdString()); }

}  // namespace qelta::cli
