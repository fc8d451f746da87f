/*
 * Keeps the frames, report and statistics of the last load or live pass and hands them to the two
 * windows. A load brings finished statistics through Update, while FollowLive only notes where the
 * records are and leaves the costly work to CatchUp. A non-null m_liveRecords means that the
 * statistics are behind.
 */
#include "ui/main/load_findings.h"

#include <QFileInfo>

#include "model/record_store.h"
#include "ui/frames/frames_window.h"
#include "ui/main/load_command.h"
#include "ui/statistics/statistics_window.h"

namespace qelta::ui {
namespace {

void Present(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

LoadFindings::LoadFindings(char decimalSeparator, QWidget* owner)
    : QObject(owner), m_decimalSeparator(decimalSeparator), m_owner(owner) {
  m_catchUp.setSingleShot(true);
  m_catchUp.setInterval(LiveCatchUpMs);
  connect(&m_catchUp, &QTimer::timeout, this, &LoadFindings::CatchUp);
}

void LoadFindings::Update(const LoadOutcome& outcome, const QString& logPath) {
  // A catch-up left over from a pass must not run on, and with the pointer cleared nothing
  // replaces the load's own statistics.
  m_catchUp.stop();
  m_liveRecords = nullptr;
  m_frames = outcome.frames;
  m_report = outcome.report;
  m_logName = QFileInfo(logPath).fileName();
  m_statistics = outcome.statistics;
  if (m_framesWindow != nullptr) m_framesWindow->SetLoad(m_frames, m_report, m_logName);
  if (m_statisticsWindow != nullptr) m_statisticsWindow->SetStatistics(m_statistics);
}

void LoadFindings::FollowLive(std::shared_ptr<const FrameList> frames, const LoadReport& report, const QString& logPath,
                              const RecordStore& records, bool now) {
  m_frames = std::move(frames);
  m_report = report;
  m_logName = QFileInfo(logPath).fileName();
  // Only the address is kept, so the store has to outlive the next catch-up.
  m_liveRecords = &records;
  if (now) {
    CatchUp();
  } else if (!m_catchUp.isActive() && (m_framesWindow != nullptr || m_statisticsWindow != nullptr)) {
    m_catchUp.start();
  }
}

void LoadFindings::CatchUp() {
  m_catchUp.stop();
  if (m_liveRecords != nullptr) {
    m_statistics = ComputeStatistics(m_liveRecords->Records());
    m_liveRecords = nullptr;
  }
  if (m_framesWindow != nullptr) m_framesWindow->SetLoad(m_frames, m_report, m_logName);
  if (m_statisticsWindow != nullptr) m_statisticsWindow->SetStatistics(m_statistics);
}

void LoadFindings::ShowFrames() {
  if (m_liveRecords != nullptr) CatchUp();
  if (m_framesWindow == nullptr) {
    m_framesWindow = new FramesWindow(m_owner);
    // Closing deletes the window and the QPointer turns null, so the next call makes a new one
    // from the data kept here.
    m_framesWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_framesWindow->SetLoad(m_frames, m_report, m_logName);
    connect(m_framesWindow, &FramesWindow::recordRequested, this, &LoadFindings::recordRequested);
  }
  Present(m_framesWindow);
}

void LoadFindings::ShowStatistics() {
  if (m_liveRecords != nullptr) CatchUp();
  if (m_statisticsWindow == nullptr) {
    m_statisticsWindow = new StatisticsWindow(m_decimalSeparator, m_owner);
    m_statisticsWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_statisticsWindow->SetStatistics(m_statistics);
    connect(m_statisticsWindow, &StatisticsWindow::recordRequested, this, &LoadFindings::recordRequested);
  }
  Present(m_statisticsWindow);
}

void LoadFindings::CloseWindows() {
  if (m_framesWindow != nullptr) m_framesWindow->close();
  if (m_statisticsWindow != nullptr) m_statisticsWindow->close();
}

}  // namespace qelta::ui
