#include "ui/archive/archive_controller.h"

#include <QFileInfo>
#include <exception>

#include "archive/archive_file.h"
#include "ui/archive/archive_feed.h"
#include "ui/archive/archive_probe.h"
#include "ui/archive/archive_trouble.h"
#include "ui/common/archive_location.h"
#include "ui/common/qt_text.h"
#include "ui/common/settings_file.h"

namespace qelta::ui {
namespace {

const QString AddLoadedKey = QStringLiteral("archive/addLoadedLogs");
const QString LocationKey = QStringLiteral("archive/location");

// The user's own archive, or empty when there is no home to keep it in.
QString DefaultLocation() {
  try {
    return FromPathString(archive::DefaultArchivePath());
  } catch (const std::exception&) {
    return {};
  }
}

// A file as an absolute path, so that it means the same from any folder.
QString Normalised(const QString& location) {
  const QString trimmed = location.trimmed();
  if (trimmed.isEmpty() || IsServerLocation(trimmed)) return trimmed;
  return QFileInfo(trimmed).absoluteFilePath();
}

QString Quoted(const QString& location) { return QStringLiteral("'%1'").arg(ShownLocation(location)); }

QString FindingNote(ArchiveProbe::Finding finding) {
  switch (finding) {
    case ArchiveProbe::Finding::Nothing:
      return QStringLiteral(" (new: made by the first add)");
    case ArchiveProbe::Finding::Older:
      return QStringLiteral(" (older: the next add upgrades it)");
    default:
      return {};
  }
}

}  // namespace

ArchiveController::ArchiveController(const QString& archivePath, const QString& settingsFile, QObject* parent)
    : QObject(parent), m_settingsFile(settingsFile), m_given(archivePath) {
  const auto settings = OpenSettings(m_settingsFile);
  m_chosen = settings->value(LocationKey).toString();
  m_addsLoaded = settings->value(AddLoadedKey, true).toBool();
  QString location = !m_given.isEmpty() ? m_given : !m_chosen.isEmpty() ? m_chosen : DefaultLocation();
  // The command's advice (--db) means nothing here.
  if (location.isEmpty()) m_problem = NoArchivePathTrouble();
  m_feed = new ArchiveFeed(location, this);
  m_feed->setObjectName(QStringLiteral("ArchiveFeed"));
  connect(m_feed, &ArchiveFeed::failed, this, &ArchiveController::Fail);
  connect(m_feed, &ArchiveFeed::checked, this, &ArchiveController::OnChecked);
  connect(m_feed, &ArchiveFeed::added, this, [this](const QString&, qint64, qint64 receptions) {
    m_problemShown = false;
    // A beacon heard again may be dated earlier: any reception may move it.
    if (receptions > 0) emit changed();
  });
}

const QString& ArchiveController::ArchivePath() const { return m_feed->ArchivePath(); }

ArchivePlace ArchiveController::Place() const { return {m_chosen, DefaultLocation(), m_given}; }

void ArchiveController::Choose(const QString& location) {
  m_checkingChoice = Normalised(location);
  m_checking = m_checkingChoice.isEmpty() ? DefaultLocation() : m_checkingChoice;
  if (m_checking.isEmpty()) {
    emit notice(NoArchivePathTrouble());
    return;
  }
  emit notice(QStringLiteral("looking at the archive %1 ...").arg(Quoted(m_checking)));
  m_feed->Check(m_checking);
}

void ArchiveController::OnChecked(const QString& location, const ArchiveProbe& probe) {
  if (location != m_checking) return;  // a newer choice is being looked at
  m_checking.clear();
  if (probe.finding == ArchiveProbe::Finding::Unusable) {
    const QString inUse = ArchivePath().isEmpty() ? QStringLiteral("none") : Quoted(ArchivePath());
    // The reason first: a line too long keeps its beginning in view.
    emit notice(QStringLiteral("archive settings not changed: %1; the archive stays %2")
                    .arg(ArchiveTrouble(ShownLocation(location), probe.problem), inUse));
    return;
  }
  m_chosen = m_checkingChoice;
  OpenSettings(m_settingsFile)->setValue(LocationKey, m_chosen);
  if (!m_given.isEmpty()) {
    emit notice(QStringLiteral("archive %1 from the next start%2; this run keeps %3, given with --db")
                    .arg(Quoted(location), FindingNote(probe.finding), Quoted(m_given)));
    return;
  }
  m_feed->SetArchivePath(location);
  m_problem.clear();
  m_problemShown = false;
  emit locationChanged(location);
  emit notice(QStringLiteral("archive now %1%2").arg(Quoted(location), FindingNote(probe.finding)));
}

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
