#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "archive/live_batch.h"
#include "ingest/frame_list.h"
#include "ui/live/live_pass.h"

namespace qelta::ui {

// The window's live pass: File > Connect to TNC..., Follow Log... and Stop.
// It owns the pass and the folder passes record into; the window hears
// what the pass brings through the signals and shows it. One pass at a
// time: a new one stops the last.
class LiveController : public QObject {
  Q_OBJECT

 public:
  LiveController(char decimalSeparator, QObject* parent = nullptr);
  ~LiveController() override;

  // A load runs: no pass starts until it is over.
  void SetLoading(bool loading) { m_loading = loading; }
  // The folder of the log last opened, where a pass records when no folder
  // was chosen.
  void SetLastLogFolder(const QString& folder) { m_lastLogFolder = folder; }

  // Connects to source ("HOST:PORT", "DEVICE@BAUD"), recording into folder
  // (empty: the folder given for an earlier pass, else the folder of the
  // last log opened, else the home folder).
  void ConnectTo(const QString& source, const QString& folder = {});
  void Follow(const QString& path);
  // Ends the pass; its records stay with the window.
  void Stop();
  bool IsLive() const;

  // What the pass read so far, for Frames and Statistics; only while there
  // is a pass.
  QString LogPath() const { return m_pass->LogPath(); }
  std::shared_ptr<const FrameList> Frames() const { return m_pass->Frames(); }
  const LoadReport& Report() const { return m_pass->Report(); }
  QString StatusLine() const { return m_pass->StatusLine(); }

  // Whether the pass keeps its beacons for the archive, and the batches
  // cut since the last call (none without a pass).
  void SetArchiving(bool on);
  std::vector<archive::LiveBatch> TakeArchiveBatches();
  // Hears the beacons of every pass from now on (see LivePass).
  void SetBeaconTap(LivePass::BeaconTap tap) { m_beaconTap = std::move(tap); }

 signals:
  // A new pass runs, its log at logPath: the records start empty.
  void passStarted(const QString& logPath);
  // The pass could not start; the last one has stopped all the same.
  void failed(const QString& message);
  // Beacons arrived (or the followed log started over).
  void arrived(const LiveArrivals& arrivals);
  // After the arrivals of an update: the pass's status line.
  void updated(const QString& statusLine);
  // Stop ended the pass: its last words, or what went wrong on the way.
  void stopped(const QString& statusText);
  // The pass is over, stopped or ended by itself; its last batch for the
  // archive is ready.
  void passOver();

 private:
  void StartPass(const std::function<std::unique_ptr<LivePass>()>& make);
  QString RecordFolder() const;
  void OnUpdated();
  void OnEnded();

  char m_decimalSeparator;
  bool m_loading = false;
  std::unique_ptr<LivePass> m_pass;
  QString m_lastLogFolder;
  // The folder the user chose to record into, kept for later passes.
  QString m_recordFolder;
  LivePass::BeaconTap m_beaconTap;
};

}  // namespace qelta::ui
