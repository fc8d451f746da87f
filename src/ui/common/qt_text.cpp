/*
 * Converts paths with QFile's file name encoding rather than as UTF-8 text, so that they name the
 * same file on systems where the two differ.
 */
#include "ui/common/qt_text.h"

#include <QFile>
#include <QLocale>

#include "format/decimal_separator.h"
#include "format/utc_time.h"

namespace qelta::ui {

std::string ToPathString(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FromPathString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

char SystemDecimalSeparator() { return DecimalSeparatorFor(QLocale::system().decimalPoint().toStdString()); }

QString ReceivedText(std::optional<std::int64_t> ms) {
  // A negative time counts as none; 0 is a real time, the start of 1970.
  return ms && *ms >= 0 ? QStringLiteral("received ") + ToQString(UtcTime(*ms)) : QString();
}

}  // namespace qelta::ui
