#include "ui/main/recent_logs.h"

#include <QFileInfo>

#include "ui/main/settings_file.h"

namespace qelta::ui {
namespace {

const QString RecentKey = QStringLiteral("recentLogs");

}  // namespace

QStringList RecentLogs::List() const {
  QStringList logs = OpenSettings(m_settingsFile)->value(RecentKey).toStringList();
  logs.removeAll(QString());
  while (logs.size() > MaxLogs) logs.removeLast();
  return logs;
}

void RecentLogs::Add(const QString& path) {
  QStringList logs = List();
  logs.removeAll(path);
  logs.prepend(path);
  while (logs.size() > MaxLogs) logs.removeLast();
  OpenSettings(m_settingsFile)->setValue(RecentKey, logs);
}

QString RecentLogs::LastFolder() const {
  const QStringList logs = List();
  return logs.isEmpty() ? QString() : QFileInfo(logs.front()).absolutePath();
}

}  // namespace qelta::ui
