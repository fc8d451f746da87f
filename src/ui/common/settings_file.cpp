/*
 * Picks where settings are kept: the platform's own store for the user, or an INI file at the path
 * given.
 */
#include "ui/common/settings_file.h"

namespace qelta::ui {

std::unique_ptr<QSettings> OpenSettings(const QString& file) {
  if (file.isEmpty()) return std::make_unique<QSettings>(QStringLiteral("QELTA"), QStringLiteral("qelta"));
  return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace qelta::ui
