#pragma once

// The one seam between the core's texts (UTF-8 std::string, file names as
// the system spells them) and Qt's.

#include <QString>
#include <cstdint>
#include <optional>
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

// "received 2026-12-14T01:23:45.678Z" (UTC) for a reception time in ms since
// 1970-01-01; empty without one.
QString ReceivedText(std::optional<std::int64_t> ms);

}  // namespace qelta::ui
