#include "ui/common/qt_text.h"

#include <QFile>
#include <QLocale>

#include "format/decimal_separator.h"

namespace qelta::ui {

std::string ToPathString(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FromPathString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

char SystemDecimalSeparator() { return DecimalSeparatorFor(QLocale::system().decimalPoint().toStdString()); }

}  // namespace qelta::ui
