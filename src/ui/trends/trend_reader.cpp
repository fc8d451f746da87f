#include "ui/trends/trend_reader.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "archive/archive.h"
#include "archive/open_archive.h"
#include "ui/common/archive_location.h"
#include "ui/common/worker_thread.h"

namespace qelta::ui {

void TrendReadWorker::Run(const TrendRequest& request) {
  TrendReadResult result;
  const archive::GiveUpScope scope(m_giveUp);
  try {
    archive::Archive archive =
        archive::OpenArchive(ToLocationString(request.archivePath), archive::ArchiveAccess::Read);
    archive::TrendTable table = archive::ReadTrends(archive, request.channels);
    // Decided before the series is made: putting a million beacons on an
    // axis costs as much as the reading's last third.
    archive::TrendAxis axis = request.axis;
    const auto undated = [](std::int64_t ms) { return ms == archive::NoTime; };
    if (request.satelliteWhenUndated && axis == archive::TrendAxis::ReceptionTime && table.Size() > 0 &&
        std::all_of(table.receivedMs.begin(), table.receivedMs.end(), undated)) {
      axis = archive::TrendAxis::SatelliteTime;
    }
    auto series = std::make_shared<TrendSeries>();
    series->Take(std::move(table), axis);
    result.series = std::move(series);
  } catch (const std::exception& e) {
    result.problem = QString::fromStdString(e.what());
  }
  emit done(result);
}

// The thread outlives its reader when a window closes during a read (see
// WorkerThread): the program's exit neither waits for a long read nor
// leaves one running.
TrendReader::TrendReader(QObject* parent) : QObject(parent) {
  qRegisterMetaType<TrendReadResult>();
  auto* thread = new WorkerThread;
  m_thread = thread;
  m_worker = new TrendReadWorker(thread->giveUp);
  // Across threads: a reader deleted meanwhile is disconnected first.
  connect(m_worker, &TrendReadWorker::done, this, &TrendReader::OnDone, Qt::QueuedConnection);
  thread->Run(m_worker);
}

TrendReader::~TrendReader() {
  if (m_thread == nullptr) return;  // the application went first
  // Cut the worker's line to this reader while its thread still runs, so
  // the worker is never deleted (when the thread ends) as it is cut.
  disconnect(m_worker, nullptr, this, nullptr);
  m_thread->quit();
}

void TrendReader::Read(TrendRequest request) {
  if (m_running) {
    m_waiting = std::move(request);
    return;
  }
  Start(std::move(request));
}

void TrendReader::Start(TrendRequest request) {
  m_running = true;
  ++m_reads;
  QMetaObject::invokeMethod(
      m_worker, [worker = m_worker, request = std::move(request)] { worker->Run(request); }, Qt::QueuedConnection);
}

void TrendReader::OnDone(const TrendReadResult& result) {
  m_running = false;
  if (m_waiting) {
    // Asked for since: that read instead, and this result is stale.
    TrendRequest next = std::move(*m_waiting);
    m_waiting.reset();
    Start(std::move(next));
    return;
  }
  if (result.series) {
    emit seriesRead(result.series);
  } else {
    emit failed(result.problem);
  }
}

}  // namespace qelta::ui
