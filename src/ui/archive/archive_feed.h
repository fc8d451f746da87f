#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "archive/archive.h"
#include "archive/live_batch.h"
#include "ui/archive/archive_probe.h"

namespace qelta::ui {

// What adds did to the archive.
struct ArchiveChange {
  qint64 newBeacons = 0;
  qint64 receptions = 0;

  ArchiveChange& operator+=(const archive::AddReport& report) {
    newBeacons += static_cast<qint64>(report.added);
    receptions += static_cast<qint64>(report.beacons);
    return *this;
  }
};

// Adds logs and live passes to the mission archive on a thread of its own,
// one after the other, so a load or a pass never waits for the archive (a
// file, or a server however slow to answer).
// Each log add opens the archive afresh: a problem that is put right (a
// full disk, a folder in the way) is over at the next add. A live pass
// keeps it open from batch to batch (opening checks the whole file) and
// opens it again after a failure.
class ArchiveFeed : public QObject {
  Q_OBJECT

 public:
  // The adds and batches asked for get this long to finish when the feed
  // goes; what is still under way then gives up.
  static constexpr std::chrono::milliseconds FinishTime{500};

  // archivePath: a file's path or a server's URI.
  ArchiveFeed(QString archivePath, QObject* parent = nullptr);
  // Waits up to FinishTime for the adds and batches asked for, so that a
  // pass closed straight after its last beacon is archived whole; then the
  // add under way is rolled back and the rest dropped (their logs are on
  // disk and are added when next loaded), so that the program ends at once
  // even while another program holds the archive locked.
  ~ArchiveFeed() override;

  const QString& ArchivePath() const { return m_archivePath; }
  // Adds from now on go to the archive at location; a live pass under way
  // stays with the archive it began in, which holds its earlier batches.
  void SetArchivePath(const QString& location) { m_archivePath = location; }
  void Add(const QString& logPath);
  // Looks at what is at location, after the adds asked for before; the
  // answer comes as checked().
  void Check(const QString& location);

  // A live pass's log, added batch by batch (see archive::GrowingLog): a
  // batch that fails is tried again, in order, with the next one; the
  // batch that ends the pass records the finished log, so that adding it
  // later adds nothing. EndLive forgets the pass (a failed batch is then
  // dropped: its beacons are in the log for a later add).
  void BeginLive();
  void AddLive(archive::LiveBatch batch);
  void EndLive();

  // Adds and batches asked for and not yet reported.
  int Pending() const { return m_pending; }

 signals:
  // On the thread the feed belongs to (the window's), after each add and
  // each live batch: the beacons new to the archive, and the receptions
  // it took (a beacon heard again may give an earlier reception time).
  void added(const QString& logPath, qint64 newBeacons, qint64 receptions);
  void failed(const QString& message);
  void checked(const QString& location, const qelta::ui::ArchiveProbe& probe);

 private:
  struct LiveState;
  void Post(const std::function<void()>& work);
  void Report(const QString& logPath, ArchiveChange change, const QString& problem);
  // The archive's words, the place named without its password.
  static QString Problem(const QString& location, const std::exception& e);

  QString m_archivePath;
  QThread m_thread;
  QObject* m_worker;  // lives on m_thread
  // The live pass's archive, log and batches not yet in: touched on
  // m_thread only.
  std::unique_ptr<LiveState> m_liveState;
  int m_pending = 0;
  bool m_closing = false;
  std::atomic<bool> m_giveUp = false;
};

}  // namespace qelta::ui
