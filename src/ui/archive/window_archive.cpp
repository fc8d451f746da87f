// The main window's part in the mission archive: Archive > Add Loaded Logs.

#include <QAction>
#include <QLineEdit>
#include <exception>

#include "archive/archive_file.h"
#include "ui/archive/archive_feed.h"
#include "ui/archive/archive_trouble.h"
#include "ui/live/live_pass.h"
#include "ui/main/main_window.h"
#include "ui/main/settings_file.h"
#include "ui/trends/trends_window.h"

namespace qelta::ui {
namespace {

const QString AddLoadedKey = QStringLiteral("archive/addLoadedLogs");

}  // namespace

void MainWindow::WireArchive() {
  QString path = m_seams.archivePath;
  if (path.isEmpty()) {
    try {
      path = QString::fromStdString(archive::DefaultArchivePath());
    } catch (const std::exception&) {
      // The command's advice (--db) means nothing here.
      m_archiveProblem = NoArchivePathTrouble();
    }
  }
  m_archive = new ArchiveFeed(path, this);
  m_archive->setObjectName(QStringLiteral("ArchiveFeed"));
  m_actions.addLoadedLogs->setChecked(OpenSettings(m_seams.settingsFile)->value(AddLoadedKey, true).toBool());
  connect(m_actions.addLoadedLogs, &QAction::toggled, this, &MainWindow::OnAddLoadedToggled);
  connect(m_archive, &ArchiveFeed::failed, this, &MainWindow::OnArchiveFailed);
  connect(m_archive, &ArchiveFeed::added, this, [this](const QString&, qint64, qint64 receptions) {
    m_archiveProblemShown = false;
    // A beacon heard again may be dated earlier: any reception may move it.
    if (m_trends != nullptr && receptions > 0) m_trends->Refresh();
  });
  connect(m_actions.trends, &QAction::triggered, this, &MainWindow::OnTrends);
}

void MainWindow::OnTrends() {
  if (m_trends == nullptr) {
    TrendsSeams seams;
    seams.archivePath = m_archive->ArchivePath();
    if (m_seams.saveCsvDialog) seams.saveDialog = m_seams.saveCsvDialog;
    seams.decimalSeparator = m_seams.decimalSeparator;
    m_trends = new TrendsWindow(seams, this);
    m_trends->setAttribute(Qt::WA_DeleteOnClose);
  }
  m_trends->show();
  m_trends->raise();
  m_trends->activateWindow();
}

void MainWindow::ArchiveLog(const QString& path) {
  if (!m_actions.addLoadedLogs->isChecked() || path.isEmpty()) return;
  if (!m_archiveProblem.isEmpty()) {
    OnArchiveFailed(m_archiveProblem);
    return;
  }
  m_archive->Add(path);
}

void MainWindow::OnAddLoadedToggled(bool on) {
  OpenSettings(m_seams.settingsFile)->setValue(AddLoadedKey, on);
  // Turned off, a pass being archived stops there, unsealed, so that adding
  // its log later adds the rest; turned on, it waits for the next pass.
  if (!on && m_liveArchived) {
    ArchiveLiveBatches();
    m_live->SetArchiving(false);
    m_liveArchived = false;
    m_archive->EndLive();
  }
}

// A live pass goes into the archive batch by batch as it runs: each update
// of the window hands the beacons since the last one to the feed.
void MainWindow::BeginLiveArchive() {
  m_liveArchived = false;
  if (!m_actions.addLoadedLogs->isChecked()) return;
  if (!m_archiveProblem.isEmpty()) {
    OnArchiveFailed(m_archiveProblem);
    return;
  }
  m_liveArchived = true;
  m_live->SetArchiving(true);
  m_archive->BeginLive();
}

void MainWindow::ArchiveLiveBatches() {
  if (!m_liveArchived) return;
  for (LiveBatch& batch : m_live->TakeArchiveBatches()) m_archive->AddLive(std::move(batch));
}

// After the pass: its last batch records the finished log.
void MainWindow::EndLiveArchive() {
  if (!m_liveArchived) return;
  ArchiveLiveBatches();
  m_liveArchived = false;
  m_live->SetArchiving(false);
  m_archive->EndLive();
}

void MainWindow::OnArchiveFailed(const QString& message) {
  if (m_archiveProblemShown) return;
  m_archiveProblemShown = true;
  // After the load's (or the pass's) own words, which stay.
  SetStatus(WithArchiveTrouble(m_area.status->text(), message));
}

}  // namespace qelta::ui
