#include "ui/main/recent_logs.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace qelta::ui {
namespace {

const QString RecentKey = QStringLiteral("recentLogs");

std::unique_ptr<QSettings> OpenSettings(const QString& file) {
  if (file.isEmpty()) return std::make_unique<QSettings>(QStringLiteral("QELTA"), QStringLiteral("qelta"));
  return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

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
