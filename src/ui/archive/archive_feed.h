#pragma once

#include <QObject>
#include <QString>
#include <QThread>

namespace qelta::ui {

// Adds logs to the mission archive on a thread of its own, one after the
// other, so a load or a pass never waits for the archive. Each add opens
// the archive afresh: a problem that is put right (a full disk, a folder
// in the way) is over at the next add.
class ArchiveFeed : public QObject {
  Q_OBJECT

 public:
  ArchiveFeed(QString archivePath, QObject* parent = nullptr);
  // Waits for the adds asked for: what was received reaches the archive
  // even when the window closes straight after a pass.
  ~ArchiveFeed() override;

  const QString& ArchivePath() const { return m_archivePath; }
  void Add(const QString& logPath);
  // Adds asked for and not yet reported.
  int Pending() const { return m_pending; }

 signals:
  // On the thread the feed belongs to (the window's), after each add.
  void added(const QString& logPath, qint64 newBeacons);
  void failed(const QString& message);

 private:
  void Report(const QString& logPath, qint64 newBeacons, const QString& problem);

  QString m_archivePath;
  QThread m_thread;
  QObject* m_worker;  // lives on m_thread
  int m_pending = 0;
  bool m_closing = false;
};

}  // namespace qelta::ui
