#include "ui/archive/archive_feed.h"

#include <exception>

#include "archive/archive.h"

namespace qelta::ui {

ArchiveFeed::ArchiveFeed(QString archivePath, QObject* parent)
    : QObject(parent), m_archivePath(std::move(archivePath)), m_worker(new QObject) {
  m_worker->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start(QThread::LowPriority);
}

ArchiveFeed::~ArchiveFeed() {
  m_closing = true;
  m_thread.quit();
  m_thread.wait();
}

void ArchiveFeed::Add(const QString& logPath) {
  ++m_pending;
  const std::string archivePath = m_archivePath.toStdString();
  QMetaObject::invokeMethod(
      m_worker,
      [this, archivePath, logPath] {
        qint64 added = 0;
        QString problem;
        try {
          archive::Archive archive(archivePath);
          added = static_cast<qint64>(archive.AddLog(logPath.toStdString()).added);
        } catch (const std::exception& e) {
          problem = QStringLiteral("archive '%1': %2").arg(QString::fromStdString(archivePath),
                                                           QString::fromStdString(e.what()));
        }
        QMetaObject::invokeMethod(
            this, [this, logPath, added, problem] { Report(logPath, added, problem); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void ArchiveFeed::Report(const QString& logPath, qint64 newBeacons, const QString& problem) {
  --m_pending;
  if (m_closing) return;
  if (problem.isEmpty()) {
    emit added(logPath, newBeacons);
  } else {
    emit failed(problem);
  }
}

}  // namespace qelta::ui
