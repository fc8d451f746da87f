#include "ui/main/recent_logs.h"

#include <QFileInfo>

#include "ui/common/settings_file.h"

namespace qelta::ui {
namespace {

const QString RecentKey = QStringLiteral("recentLogs");

}  // namespace

QStringList RecentLogs::List() const {
  QStringList logs = OpenSettings(m_settingsFile)->value(RecentKey).toStringList();
  // A relative entry (kept by an earlier version) names another file, or
  // none, from another working folder.
  logs.removeIf([](const QString& log) { return log.isEmpty() || QFileInfo(log).isRelative(); });
  while (logs.size() > MaxLogs) logs.removeLast();
  return logs;
}

void RecentLogs::Add(const QString& path) {
  // Absolute, so the menu opens the same file whatever folder QELTA is
  // started from next time.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList logs = List();
  logs.removeAll(absolute);
  logs.prepend(absolute);
  while (logs.size() > MaxLogs) logs.removeLast();
  OpenSettings(m_settingsFile)->setValue(RecentKey, logs);
}

QString RecentLogs::LastFolder() const {
  const QStringList logs = List();
  return logs.isEmpty() ? QString() : QFileInfo(logs.front()).absolutePath();
}

}  // namespace qelta::ui
