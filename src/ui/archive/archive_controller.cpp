#include "ui/archive/archive_controller.h"

#include <exception>

#include "archive/archive_file.h"
#include "ui/archive/archive_feed.h"
#include "ui/archive/archive_trouble.h"
#include "ui/common/settings_file.h"

namespace qelta::ui {
namespace {

const QString AddLoadedKey = QStringLiteral("archive/addLoadedLogs");

}  // namespace

ArchiveController::ArchiveController(const QString& archivePath, const QString& settingsFile, QObject* parent)
    : QObject(parent), m_settingsFile(settingsFile) {
  QString path = archivePath;
  if (path.isEmpty()) {
    try {
      path = QString::fromStdString(archive::DefaultArchivePath());
    } catch (const std::exception&) {
      // The command's advice (--db) means nothing here.
      m_problem = NoArchivePathTrouble();
    }
  }
  m_feed = new ArchiveFeed(path, this);
  m_feed->setObjectName(QStringLiteral("ArchiveFeed"));
  m_addsLoaded = OpenSettings(m_settingsFile)->value(AddLoadedKey, true).toBool();
  connect(m_feed, &ArchiveFeed::failed, this, &ArchiveController::Fail);
  connect(m_feed, &ArchiveFeed::added, this, [this](const QString&, qint64, qint64 receptions) {
    m_problemShown = false;
    // A beacon heard again may be dated earlier: any reception may move it.
    if (receptions > 0) emit changed();
  });
}

const QString& ArchiveController::ArchivePath() const { return m_feed->ArchivePath(); }

void ArchiveController::SetAddsLoaded(bool on) {
  m_addsLoaded = on;
  OpenSettings(m_settingsFile)->setValue(AddLoadedKey, on);
  // Turned off, a pass being archived stops there, unsealed, so that adding
  // its log later adds the rest; turned on, it waits for the next pass.
  if (!on) EndLive();
}

void ArchiveController::AddLog(const QString& path) {
  if (!m_addsLoaded || path.isEmpty()) return;
  if (!m_problem.isEmpty()) {
    Fail(m_problem);
    return;
  }
  m_feed->Add(path);
}

void ArchiveController::BeginLive() {
  m_liveArchived = false;
  if (!m_addsLoaded) return;
  if (!m_problem.isEmpty()) {
    Fail(m_problem);
    return;
  }
  m_liveArchived = true;
  emit liveArchiving(true);
  m_feed->BeginLive();
}

void ArchiveController::TakeLiveBatches() {
  if (!m_liveArchived || !m_takeBatches) return;
  for (archive::LiveBatch& batch : m_takeBatches()) m_feed->AddLive(std::move(batch));
}

void ArchiveController::EndLive() {
  if (!m_liveArchived) return;
  TakeLiveBatches();
  m_liveArchived = false;
  emit liveArchiving(false);
  m_feed->EndLive();
}

void ArchiveController::Fail(const QString& message) {
  if (m_problemShown) return;
  m_problemShown = true;
  emit trouble(message);
}

}  // namespace qelta::ui
