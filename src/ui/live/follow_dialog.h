#pragma once

#include <QString>

class QWidget;

namespace qelta::ui {

// File > Follow Log...: Open's dialog under its own title; the chosen
// log's path, or an empty text when the user cancels.
QString AskForFollowedLog(QWidget* parent, const QString& startFolder);

}  // namespace qelta::ui
