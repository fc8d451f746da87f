#pragma once

#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>

#include "export/tlm_writer.h"
#include "model/record_store.h"
#include "ui/archive/archive_settings_dialog.h"
#include "ui/main/client_area.h"
#include "ui/main/event_yield.h"
#include "ui/main/menus.h"
#include "ui/common/open_dialog.h"
#include "ui/main/recent_logs.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/qt_text.h"
#include "ui/live/connect_dialog.h"
#include "ui/live/follow_dialog.h"
#include "ui/station/station_dialog.h"

namespace qelta::ui {

class ArchiveController;
class StationForwarding;
class InfoWindow;
class TrendsWindow;
class LoadFindings;
struct LoadProgress;

// Asks for a frame number from 1 to count; nothing when cancelled.
using FrameNumberDialog = std::function<std::optional<int>(QWidget* parent, int current, int count)>;
std::optional<int> AskForFrameNumber(QWidget* parent, int current, int count);
class LiveController;
struct LiveArrivals;
class ReceptionLabel;

// What the window asks of its surroundings, so tests can stand in.
struct WindowSeams {
  OpenLogDialog openDialog = AskForLogPath;
  FrameNumberDialog frameDialog = AskForFrameNumber;
  // Empty: the chart's own file dialog.
  SavePngDialog savePngDialog;
  // Where the recent logs are kept; empty: the user's settings.
  QString settingsFile;
  // A load running longer than this shows its progress.
  std::chrono::milliseconds progressDelay{500};
  ConnectTncDialog connectDialog = [](QWidget* parent) { return AskForTncSource(parent); };
  OpenLogDialog followDialog = AskForFollowedLog;
  // Ends the event loop once Exit has closed the windows.
  std::function<void()> quit;
  std::chrono::milliseconds yieldInterval = EventYield::DefaultInterval;
  char decimalSeparator = SystemDecimalSeparator();
  // The archive Archive > Add Loaded Logs adds to and View > Trends...
  // shows for this run (--db): a file's path or a server's URI. It goes
  // before the one chosen in Archive > Archive Settings...; empty: that
  // one, else the user's own.
  QString archivePath;
  ArchiveSettingsSeam archiveDialog = AskForArchivePlace;
  // Empty: the Trends window's own file dialog.
  std::function<QString(QWidget*)> saveCsvDialog;
  StationDialogSeam stationDialog = AskForStation;
  // The outbox of forwarding; empty: beside archivePath when that is a
  // file, else the user's own.
  QString outboxPath;
};

// The main window "QELTA AFSK Telemetry Decoder": opens a log, writes its CSV,
// shows one record at a time and charts the selected channel.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int ChannelAfterLoad = 17;

  explicit MainWindow(WindowSeams seams = {});
  ~MainWindow() override;

  // As File > Open with path chosen; an empty path is a cancelled dialog
  // (which leaves a live pass running).
  void OpenPath(const QString& path);
  bool IsLoading() const { return m_loading; }
  // The records a load found; reception times where the log has them.
  void ShowRecords(RecordStore records);
  const RecordStore& Records() const { return m_store; }
  const QString& LogPath() const { return m_logPath; }

  // As File > Connect to TNC... with source chosen ("HOST:PORT",
  // "DEVICE@BAUD"), recording into folder (empty: the folder given for an
  // earlier pass, else the folder of the last log opened, else the home
  // folder).
  void ConnectTo(const QString& source, const QString& folder = {});
  // As File > Follow Log... with path chosen.
  void Follow(const QString& path);
  // As File > Stop: the records stay on view.
  void StopLive();
  bool IsLive() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class BusyScope;

  void OnOpen();
  void OnWriteTlm();
  void OnInfo();
  void Exit();
  void OnPositionChanged(int position);
  void OnChannelClicked(int channel);
  void OnGoToFrame();
  void OnCopyFrame();
  void OnReload();
  void OnXAxisChosen();
  void StepFrame(int delta);
  void FillRecentMenu();
  void ConnectKeys();
  void ShowProgress(const LoadProgress& progress);
  XPlacement Placement() const;
  void WireLive();
  void OnConnect();
  void OnFollow();
  void OnPassStarted(const QString& logPath);
  void OnLiveUpdated(const QString& statusLine);
  void OnLiveStopped(const QString& statusText);
  void FollowFindings(bool now);
  void JoinArrivals(const LiveArrivals& arrivals);
  void ChartArrivals(const LiveArrivals& arrivals);
  void WireArchive();
  void OnArchiveTrouble(const QString& message);
  void OnArchiveSettings();
  void OnTrends();
  void WireStation();
  void OnStation();
  // The live pass's status line, with forwarding's counts when it forwards.
  QString LiveStatus(const QString& passLine) const;

  void InitChannelTable();
  void LoadFile(const QString& path, const QString& previousPath);
  void SetBusy(bool busy);
  // The selector set to the new count, and the record at its position on view.
  void ShowLoadedRecord();
  void ShowRecordAt(int position);
  void ShowChannelChart(int channel);
  TlmSnapshot TakeSnapshot() const;
  void SetStatus(const QString& text);

  WindowSeams m_seams;
  TwipScale m_scale;
  ClientArea m_area;
  MenuActions m_actions;
  QPointer<InfoWindow> m_info;
  LoadFindings* m_findings;
  RecordStore m_store;
  QString m_logPath;
  RecentLogs m_recent;
  int m_chartChannel = ChannelAfterLoad;
  bool m_loading = false;
  bool m_exitRequested = false;
  bool m_cancelRequested = false;
  // The live pass and the archive, which the window shows.
  LiveController* m_live;
  ArchiveController* m_archive;
  ReceptionLabel* m_received = nullptr;
  QPointer<TrendsWindow> m_trends;
  StationForwarding* m_station = nullptr;
};

}  // namespace qelta::ui
