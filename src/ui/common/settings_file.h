#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace qelta::ui {

// The window's settings: an empty file means the user's own settings; tests
// give a file of their own.
std::unique_ptr<QSettings> OpenSettings(const QString& file);

}  // namespace qelta::ui
