#pragma once

#include <QString>
#include <QStringList>

namespace qelta::ui {

// The logs opened last, newest first, kept in the user's settings so the
// next start offers them again. An empty settings file means the user's
// own settings; tests give a file of their own.
class RecentLogs {
 public:
  static constexpr int MaxLogs = 8;

  explicit RecentLogs(QString settingsFile = {}) : m_settingsFile(std::move(settingsFile)) {}

  QStringList List() const;
  // path, made absolute, to the front; an earlier entry of it goes, the
  // ninth falls off.
  void Add(const QString& path);
  // The folder of the newest log, or empty.
  QString LastFolder() const;

 private:
  QString m_settingsFile;
};

}  // namespace qelta::ui
