#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "archive/live_batch.h"
#include "ui/archive/archive_place.h"

namespace qelta::ui {

class ArchiveFeed;
struct ArchiveProbe;

// The window's part in the mission archive: where it is (Archive >
// Archive Settings...), Archive > Add Loaded Logs and the logs and live
// passes it adds, through an ArchiveFeed of its own. A problem with the
// archive is told once, not at every load, until an add goes through
// again.
class ArchiveController : public QObject {
  Q_OBJECT

 public:
  // archivePath: the place given for this run, before the one chosen in the
  // settings; with neither, the user's own archive. settingsFile empty: the
  // user's own settings.
  ArchiveController(const QString& archivePath, const QString& settingsFile, QObject* parent = nullptr);

  // The place in use.
  const QString& ArchivePath() const;
  ArchivePlace Place() const;
  // The user chose location (empty: the user's own archive). It is looked
  // at first, off the window's thread; a place that can be used is kept
  // in the settings and used from then on (a place given for this run
  // stays, the choice waits for the next start); one that cannot is told,
  // and the place before stays. The outcome comes as notice().
  void Choose(const QString& location);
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
  // The archive in use is now at location.
  void locationChanged(const QString& location);
  // What became of a choice of place, for the status line.
  void notice(const QString& message);

 private:
  void Fail(const QString& message);
  void OnChecked(const QString& location, const ArchiveProbe& probe);

  QString m_settingsFile;
  QString m_given;   // for this run
  QString m_chosen;  // as kept in the settings
  // The newest choice being looked at, as it will be kept, and the place
  // it names (the user's own for an empty one); an older answer is dropped.
  QString m_checkingChoice;
  QString m_checking;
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
