// The main window's live pass: File > Connect to TNC..., Follow Log... and
// Stop, and the beacons that join the records as they arrive.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "model/error.h"
#include "ui/chart/channel_chart.h"
#include "ui/live/live_pass.h"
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

void MainWindow::ConnectTo(const QString& source, const QString& folder) {
  // A folder chosen (--record) stays the choice for the passes after.
  if (!folder.isEmpty()) m_recordFolder = folder;
  const QString into = RecordFolder();
  StartPass([&] { return MakeTncPass(source, into, m_seams.decimalSeparator); });
}

void MainWindow::Follow(const QString& path) {
  StartPass([&] { return MakeFollowingPass(path, m_seams.decimalSeparator); });
  if (m_live) m_lastLogFolder = QFileInfo(path).absolutePath();
}

QString MainWindow::RecordFolder() const {
  if (!m_recordFolder.isEmpty()) return m_recordFolder;
  return m_lastLogFolder.isEmpty() ? QDir::homePath() : m_lastLogFolder;
}

bool MainWindow::IsLive() const { return m_live && m_live->Running(); }

// A new pass starts with no records; what could not be started leaves the
// window as it was, with the reason on the status line.
void MainWindow::StartPass(const std::function<std::unique_ptr<LivePass>()>& make) {
  if (m_loading) return;
  StopLive();
  try {
    m_live = make();
  } catch (const QeltaError& error) {
    SetStatus(QString::fromStdString(error.what()));
    return;
  }
  connect(m_live.get(), &LivePass::updated, this, &MainWindow::OnLiveUpdated);
  connect(m_live.get(), &LivePass::ended, this, &MainWindow::OnLiveEnded);
  m_logPath = m_live->LogPath();
  m_store.Clear();
  InitChannelTable();
  ShowLoadedRecord();
  FollowFindings(true);
  m_area.board->Select(m_chartChannel);
  m_actions.stop->setEnabled(true);
  SetStatus(m_live->StatusLine());
  BeginLiveArchive();
  m_live->Start();
}

void MainWindow::StopLive() {
  if (!m_live) return;
  const QString problem = m_live->Stop();
  JoinArrivals(m_live->TakeArrivals());
  FollowFindings(true);
  SetStatus(problem.isEmpty() ? m_live->StatusLine() : problem);
  EndLiveArchive();
  m_live.reset();
  m_actions.stop->setEnabled(false);
}

void MainWindow::OnLiveUpdated() {
  JoinArrivals(m_live->TakeArrivals());
  FollowFindings(false);
  ArchiveLiveBatches();
  const QString line = m_live->StatusLine();
  if (line != m_area.status->text()) SetStatus(line);
}

void MainWindow::OnLiveEnded() {
  OnLiveUpdated();
  EndLiveArchive();
  m_actions.stop->setEnabled(false);
}

// Frames and Statistics show the pass, as they show a load; a double-click
// there names a record of the pass.
void MainWindow::FollowFindings(bool now) {
  m_findings->FollowLive(m_live->Frames(), m_live->Report(), m_live->LogPath(), m_store, now);
}

// The records grow; the selector moves on to the newest only when it stood
// on the last record, so a user studying an earlier frame stays on it.
void MainWindow::JoinArrivals(LiveArrivals arrivals) {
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
  if (!oneByOne) {
    if (!byRecord) chart->SetPlacement(Placement());
    ShowChannelChart(m_chartChannel);
    return;
  }
  for (const TelemetryRecord& record : arrivals.records) {
    chart->AppendValue(record.Value[static_cast<std::size_t>(m_chartChannel)]);
  }
}

}  // namespace qelta::ui
