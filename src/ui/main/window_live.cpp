// How the main window shows the live pass: the live controller's signals
// wired to the records, the panels, the chart, Frames and Statistics and
// the status line.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>

#include "ui/archive/archive_controller.h"
#include "ui/chart/channel_chart.h"
#include "ui/live/live_controller.h"
#include "ui/main/load_findings.h"
#include "ui/main/main_window.h"
#include "ui/panels/channel_board.h"
#include "ui/panels/frame_selector.h"

namespace qelta::ui {
namespace {

// Up to this many points join the chart one by one; a larger batch (the
// content a followed log already had) redraws the series once.
constexpr std::size_t MaxPointsAppended = 64;

}  // namespace

// The archive hears of the pass after the window has shown it, so that its
// trouble follows the pass's own words.
void MainWindow::WireLive() {
  connect(m_actions.connectTnc, &QAction::triggered, this, &MainWindow::OnConnect);
  connect(m_actions.followLog, &QAction::triggered, this, &MainWindow::OnFollow);
  connect(m_actions.stop, &QAction::triggered, this, &MainWindow::StopLive);
  connect(m_live, &LiveController::passStarted, this, &MainWindow::OnPassStarted);
  connect(m_live, &LiveController::failed, this, &MainWindow::SetStatus);
  connect(m_live, &LiveController::arrived, this, &MainWindow::JoinArrivals);
  connect(m_live, &LiveController::updated, this, &MainWindow::OnLiveUpdated);
  connect(m_live, &LiveController::stopped, this, &MainWindow::OnLiveStopped);
  connect(m_live, &LiveController::passOver, this, [this] { m_actions.stop->setEnabled(false); });
  connect(m_live, &LiveController::passStarted, m_archive, &ArchiveController::BeginLive);
  connect(m_live, &LiveController::updated, m_archive, &ArchiveController::TakeLiveBatches);
  connect(m_live, &LiveController::passOver, m_archive, &ArchiveController::EndLive);
  connect(m_archive, &ArchiveController::liveArchiving, m_live, &LiveController::SetArchiving);
  m_archive->SetLiveBatches([this] { return m_live->TakeArchiveBatches(); });
}

void MainWindow::OnConnect() {
  if (m_loading) return;
  const QString source = m_seams.connectDialog(this);
  if (!source.isEmpty()) ConnectTo(source);
}

void MainWindow::OnFollow() {
  if (m_loading) return;
  const QString path = m_seams.followDialog(this, m_recent.LastFolder());
  if (!path.isEmpty()) Follow(path);
}

void MainWindow::ConnectTo(const QString& source, const QString& folder) { m_live->ConnectTo(source, folder); }

void MainWindow::Follow(const QString& path) { m_live->Follow(path); }

void MainWindow::StopLive() { m_live->Stop(); }

bool MainWindow::IsLive() const { return m_live->IsLive(); }

// A new pass starts with no records.
void MainWindow::OnPassStarted(const QString& logPath) {
  m_logPath = logPath;
  m_store.Clear();
  InitChannelTable();
  ShowLoadedRecord();
  FollowFindings(true);
  m_area.board->Select(m_chartChannel);
  m_actions.stop->setEnabled(true);
  SetStatus(LiveStatus(m_live->StatusLine()));
}

void MainWindow::OnLiveUpdated(const QString& statusLine) {
  FollowFindings(false);
  const QString status = LiveStatus(statusLine);
  if (status != m_area.status->text()) SetStatus(status);
}

void MainWindow::OnLiveStopped(const QString& statusText) {
  FollowFindings(true);
  SetStatus(LiveStatus(statusText));
}

// Frames and Statistics show the pass, as they show a load; a double-click
// there names a record of the pass.
void MainWindow::FollowFindings(bool now) {
  m_findings->FollowLive(m_live->Frames(), m_live->Report(), m_live->LogPath(), m_store, now);
}

// The records grow; the selector moves on to the newest only when it stood
// on the last record, so a user studying an earlier frame stays on it.
void MainWindow::JoinArrivals(const LiveArrivals& arrivals) {
  if (arrivals.startedOver) {
    m_store.Clear();
  }
  if (arrivals.records.empty() && !arrivals.startedOver) return;
  const int before = m_area.selector->Position();
  const bool onLast = before == m_area.selector->Count();
  for (std::size_t i = 0; i < arrivals.records.size(); ++i) {
    m_store.Add(arrivals.records[i], arrivals.receivedMs[i]);
  }
  // The first dated beacon makes reception time a choice for the x axis.
  m_actions.xAxisReception->setEnabled(m_store.HasReceptionTimes());
  const int count = static_cast<int>(m_store.TlmCount());
  m_area.selector->SetCount(count);
  if (onLast && count > 0) m_area.selector->SetPosition(count);
  // The same frame on view keeps what the user typed over its texts.
  if (arrivals.startedOver || m_area.selector->Position() != before) ShowRecordAt(m_area.selector->Position());
  ChartArrivals(arrivals);
}

void MainWindow::ChartArrivals(const LiveArrivals& arrivals) {
  ChannelChart* chart = m_area.chart;
  // New points take their place by record number; on a time axis the
  // placement of every point is worked out again.
  const bool byRecord = m_actions.xAxisRecord->isChecked();
  const bool oneByOne = byRecord && !arrivals.startedOver &&
                        chart->PointCount() + arrivals.records.size() == m_store.TlmCount() &&
                        (arrivals.records.size() <= MaxPointsAppended || chart->IsZoomed());
  if (oneByOne) {
    for (const TelemetryRecord& record : arrivals.records) {
      chart->AppendValue(record.Value[static_cast<std::size_t>(m_chartChannel)]);
    }
  } else {
    // A stretch the user zoomed to stays on view here too.
    const auto zoomed = arrivals.startedOver ? std::nullopt : chart->ZoomedRanges();
    if (!byRecord) chart->SetPlacement(Placement());
    ShowChannelChart(m_chartChannel);
    if (zoomed) chart->ShowRanges(*zoomed);
  }
  // The cursor on the frame on view, now that the chart holds it: a zoomed
  // view pans to a newest frame the selector moved on to.
  chart->SetCursor(static_cast<std::size_t>(std::max(0, m_area.selector->Position())));
}

}  // namespace qelta::ui
