#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "ingest/frame_list.h"
#include "model/channel_statistics.h"

namespace qelta::ui {

class FramesWindow;
class StatisticsWindow;
struct LoadOutcome;

// What the last load found beyond the records: its frames and the channels'
// statistics, and the Frames and Statistics windows that show them. The
// windows are made when first asked for and follow every later load.
class LoadFindings : public QObject {
  Q_OBJECT

 public:
  LoadFindings(char decimalSeparator, QWidget* owner);

  // After a load that read its log to the end.
  void Update(const LoadOutcome& outcome, const QString& logPath);
  void ShowFrames();
  void ShowStatistics();
  void CloseWindows();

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
};

}  // namespace qelta::ui
