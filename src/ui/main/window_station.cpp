// The main window's Station menu and forwarding during a live pass: the
// pass's beacons go to the forwarder, its counts to the status line.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>

#include "ui/common/archive_location.h"
#include "ui/live/live_controller.h"
#include "ui/main/main_window.h"
#include "ui/station/station_forwarding.h"

namespace qelta::ui {
namespace {

std::string OutboxFor(const WindowSeams& seams) {
  if (!seams.outboxPath.isEmpty()) return seams.outboxPath.toStdString();
  if (seams.archivePath.isEmpty() || IsServerLocation(seams.archivePath)) return {};
  return (QFileInfo(seams.archivePath).absolutePath() + QStringLiteral("/outbox.sqlite")).toStdString();
}

}  // namespace

// The forwarder starts with each pass (when the station says so) before
// its first beacon, and takes the last of them before the pass is over.
void MainWindow::WireStation() {
  m_station = new StationForwarding(m_seams.settingsFile, OutboxFor(m_seams), this);
  connect(m_actions.station, &QAction::triggered, this, &MainWindow::OnStation);
  connect(m_live, &LiveController::passStarted, m_station, &StationForwarding::BeginPass);
  connect(m_live, &LiveController::passOver, m_station, &StationForwarding::EndPass);
  m_live->SetBeaconTap(
      [station = m_station](std::span<const std::uint8_t> frame, std::int64_t ms) { station->Take(frame, ms); });
  connect(m_station, &StationForwarding::trouble, this, &MainWindow::SetStatus);
  connect(m_station, &StationForwarding::countsChanged, this, [this] {
    if (IsLive()) SetStatus(LiveStatus(m_live->StatusLine()));
  });
}

void MainWindow::OnStation() {
  const auto chosen = m_seams.stationDialog(this, m_station->Station());
  if (chosen) m_station->Save(*chosen);
}

QString MainWindow::LiveStatus(const QString& passLine) const {
  const QString forwarding = m_station ? m_station->StatusText() : QString();
  return forwarding.isEmpty() ? passLine : passLine + QStringLiteral("; ") + forwarding;
}

}  // namespace qelta::ui
