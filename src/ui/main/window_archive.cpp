// How the main window shows the mission archive: Archive > Add Loaded
// Logs, Archive Settings... and View > Trends... wired to the archive
// controller, its trouble and its word on a new place to the status line.

#include <QAction>
#include <QLineEdit>

#include "ui/archive/archive_controller.h"
#include "ui/archive/archive_trouble.h"
#include "ui/main/main_window.h"
#include "ui/trends/trends_window.h"

namespace qelta::ui {

void MainWindow::WireArchive() {
  m_actions.addLoadedLogs->setChecked(m_archive->AddsLoaded());
  connect(m_actions.addLoadedLogs, &QAction::toggled, m_archive, &ArchiveController::SetAddsLoaded);
  connect(m_archive, &ArchiveController::trouble, this, &MainWindow::OnArchiveTrouble);
  connect(m_archive, &ArchiveController::changed, this, [this] {
    if (m_trends != nullptr) m_trends->Refresh();
  });
  connect(m_actions.trends, &QAction::triggered, this, &MainWindow::OnTrends);
  connect(m_actions.archiveSettings, &QAction::triggered, this, &MainWindow::OnArchiveSettings);
  connect(m_archive, &ArchiveController::notice, this, &MainWindow::SetStatus);
  // An open Trends window shows the new place at once, as it stands.
  connect(m_archive, &ArchiveController::locationChanged, this, [this](const QString& location) {
    if (m_trends != nullptr) m_trends->SetArchivePath(location);
  });
}

void MainWindow::OnArchiveSettings() {
  const std::optional<QString> chosen = m_seams.archiveDialog(this, m_archive->Place());
  if (chosen) m_archive->Choose(*chosen);
}

void MainWindow::OnTrends() {
  if (m_trends == nullptr) {
    TrendsSeams seams;
    seams.archivePath = m_archive->ArchivePath();
    if (m_seams.saveCsvDialog) seams.saveDialog = m_seams.saveCsvDialog;
    seams.decimalSeparator = m_seams.decimalSeparator;
    seams.settingsFile = m_seams.settingsFile;
    m_trends = new TrendsWindow(seams, this);
    m_trends->setAttribute(Qt::WA_DeleteOnClose);
  }
  m_trends->show();
  m_trends->raise();
  m_trends->activateWindow();
}

void MainWindow::OnArchiveTrouble(const QString& message) {
  // After the load's (or the pass's) own words, which stay.
  SetStatus(WithArchiveTrouble(m_area.status->text(), message));
}

}  // namespace qelta::ui
