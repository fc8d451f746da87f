/*
 * Owns at most one live pass and relays what it brings as signals. ConnectTo and Follow hand
 * StartPass a maker; it stops the last pass, makes the new one, connects it, announces it and only
 * then starts it. After that OnUpdated passes on arrivals and status until Stop or the pass itself
 * ends it.
 */
#include "ui/live/live_controller.h"

#include <QDir>
#include <QFileInfo>

#include "model/error.h"

namespace qelta::ui {

LiveController::LiveController(char decimalSeparator, QObject* parent)
    : QObject(parent), m_decimalSeparator(decimalSeparator) {}

LiveController::~LiveController() = default;

void LiveController::ConnectTo(const QString& source, const QString& folder) {
  // A folder chosen (--record) stays the choice for the passes after.
  if (!folder.isEmpty()) m_recordFolder = folder;
  const QString into = RecordFolder();
  StartPass([&] { return MakeTncPass(source, into, m_decimalSeparator); });
}

void LiveController::Follow(const QString& path) {
  StartPass([&] { return MakeFollowingPass(path, m_decimalSeparator); });
  // After a failed start m_pass is null, so a log that could not be followed does not change the
  // folder.
  if (m_pass) m_lastLogFolder = QFileInfo(path).absolutePath();
}

QString LiveController::RecordFolder() const {
  if (!m_recordFolder.isEmpty()) return m_recordFolder;
  return m_lastLogFolder.isEmpty() ? QDir::homePath() : m_lastLogFolder;
}

bool LiveController::IsLive() const { return m_pass && m_pass->Running(); }

// What could not be started leaves the last pass stopped and the reason
// told; the window keeps what it showed.
void LiveController::StartPass(const std::function<std::unique_ptr<LivePass>()>& make) {
  if (m_loading) return;
  Stop();
  try {
    m_pass = make();
  } catch (const QeltaError& error) {
    emit failed(QString::fromStdString(error.what()));
    return;
  }
  connect(m_pass.get(), &LivePass::updated, this, &LiveController::OnUpdated);
  connect(m_pass.get(), &LivePass::ended, this, &LiveController::OnEnded);
  m_pass->SetBeaconTap(m_beaconTap);
  // Announced before Start, so that the listener empties its records before the first beacons can
  // arrive.
  emit passStarted(m_pass->LogPath());
  m_pass->Start();
}

// The pass is dropped last: listeners to these signals may still ask for its frames, report or
// final archive batch.
void LiveController::Stop() {
  if (!m_pass) return;
  const QString problem = m_pass->Stop();
  emit arrived(m_pass->TakeArrivals());
  emit stopped(problem.isEmpty() ? m_pass->StatusLine() : problem);
  emit passOver();
  m_pass.reset();
}

void LiveController::OnUpdated() {
  emit arrived(m_pass->TakeArrivals());
  emit updated(m_pass->StatusLine());
}

// The pass is kept, not reset, because this runs inside its own signal; it also leaves its frames
// and report readable until the next Stop.
void LiveController::OnEnded() {
  OnUpdated();
  emit passOver();
}

void LiveController::SetArchiving(bool on) {
  if (m_pass) m_pass->SetArchiving(on);
}

std::vector<archive::LiveBatch> LiveController::TakeArchiveBatches() {
  return m_pass ? m_pass->TakeArchiveBatches() : std::vector<archive::LiveBatch>{};
}

}  // namespace qelta::ui
