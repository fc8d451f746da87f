#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "archive/live_batch.h"

namespace qelta::ui {

class ArchiveFeed;

// The window's part in the mission archive: Archive > Add Loaded Logs and
// the logs and live passes it adds, through an ArchiveFeed of its own. A
// problem with the archive is told once, not at every load, until an add
// goes through again.
class ArchiveController : public QObject {
  Q_OBJECT

 public:
  // archivePath empty: the user's own archive; settingsFile empty: the
  // user's own settings.
  ArchiveController(const QString& archivePath, const QString& settingsFile, QObject* parent = nullptr);

  const QString& ArchivePath() const;
  // Archive > Add Loaded Logs, kept in the settings.
  bool AddsLoaded() const { return m_addsLoaded; }
  void SetAddsLoaded(bool on);
  // Where the live pass's batches are taken from.
  void SetLiveBatches(std::function<std::vector<archive::LiveBatch>()> take) { m_takeBatches = std::move(take); }

  // Adds the log when Add Loaded Logs is checked.
  void AddLog(const QString& path);
  // A live pass goes into the archive as it runs when Add Loaded Logs is
  // checked as it starts and stays so: batch by batch, each taken when the
  // pass has updated the window.
  void BeginLive();
  void TakeLiveBatches();
  // After the pass: its last batch records the finished log.
  void EndLive();

 signals:
  // Whether the live pass is to keep its beacons for the archive.
  void liveArchiving(bool on);
  // Receptions went into the archive: what shows it reads it again.
  void changed();
  // What keeps a log or a pass out of the archive.
  void trouble(const QString& message);

 private:
  void Fail(const QString& message);

  QString m_settingsFile;
  ArchiveFeed* m_feed;
  bool m_addsLoaded;
  std::function<std::vector<archive::LiveBatch>()> m_takeBatches;
  // Why there is no archive to add to (no home folder), or empty.
  QString m_problem;
  bool m_problemShown = false;
  // The live pass goes into the archive as it runs.
  bool m_liveArchived = false;
};

}  // namespace qelta::ui
