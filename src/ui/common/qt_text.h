#pragma once

// The one seam between the core's texts (UTF-8 std::string, file names as
// the system spells them) and Qt's.

#include <QString>
#include <string>
#include <string_view>

namespace qelta::ui {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A path for the core's file functions, and back.
std::string ToPathString(const QString& path);
QString FromPathString(const std::string& path);

// The user's decimal separator for numbers on view and in the files; "."
// when the locale's is not a single ASCII character.
char SystemDecimalSeparator();

}  // namespace qelta::ui
