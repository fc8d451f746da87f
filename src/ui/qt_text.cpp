/*
 * Converts paths between QString and the encoding Qt uses for file names, and finds the system's
 * decimal separator.
 */
#include "ui/qt_text.h"

#include <QFile>
#include <QLocale>

namespace qelta::ui {

std::string ToPathString(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FromPathString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

char SystemDecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  // Only one printable ASCII character is taken, such as a comma; anything else falls back to the
  // point.
  if (point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F) {
    return static_cast<char>(point.at(0).unicode());
  }
  return '.';
}

}  // namespace qelta::ui
