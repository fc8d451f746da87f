#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "ingest/frame_list.h"
#include "model/channel_statistics.h"

namespace qelta {
class RecordStore;
}

namespace qelta::ui {

class FramesWindow;
class StatisticsWindow;
struct LoadOutcome;

// What the last load or the live pass found beyond the records: its frames
// and the channels' statistics, and the Frames and Statistics windows that
// show them. The windows are made when first asked for and follow every
// later load and pass.
class LoadFindings : public QObject {
  Q_OBJECT

 public:
  // An open window catches up with a live pass at most this often: a long
  // pass's statistics are worked out over all its records each time.
  static constexpr int LiveCatchUpMs = 1000;

  LoadFindings(char decimalSeparator, QWidget* owner);

  // After a load that read its log to the end.
  void Update(const LoadOutcome& outcome, const QString& logPath);
  // During a live pass: its frames so far (the same list, growing, until
  // the log starts over), its counts and its records (the window's, read
  // when the windows catch up). now: the windows catch up at once (a new
  // pass, a pass that stopped), else within LiveCatchUpMs.
  void FollowLive(std::shared_ptr<const FrameList> frames, const LoadReport& report, const QString& logPath,
                  const RecordStore& records, bool now);
  void ShowFrames();
  void ShowStatistics();
  void CloseWindows();
  // The pass's statistics are worked out afresh, and the open windows are
  // given what they show.
  void CatchUp();

 signals:
  void recordRequested(int record);

 private:
  char m_decimalSeparator;
  QWidget* m_owner;
  std::shared_ptr<const FrameList> m_frames = std::make_shared<FrameList>();
  LoadReport m_report;
  QString m_logName;
  LoadStatistics m_statistics;
  QPointer<FramesWindow> m_framesWindow;
  QPointer<StatisticsWindow> m_statisticsWindow;
  // The live pass's records while its statistics are behind them.
  const RecordStore* m_liveRecords = nullptr;
  QTimer m_catchUp;
};

}  // namespace qelta::ui
