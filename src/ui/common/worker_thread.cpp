/*
 * Gives a worker its own event loop and ties both lifetimes to the thread's finished signal.
 */
#include "ui/common/worker_thread.h"

#include <QCoreApplication>

namespace qelta::ui {

WorkerThread::WorkerThread() { setParent(QCoreApplication::instance()); }

void WorkerThread::Run(QObject* worker, Priority priority) {
  worker->moveToThread(this);
  connect(this, &QThread::finished, worker, &QObject::deleteLater);
  connect(this, &QThread::finished, this, &QObject::deleteLater);
  start(priority);
}

WorkerThread::~WorkerThread() {
  giveUp = true;
  // Without quit the event loop would go on and wait would never return.
  quit();
  wait();
}

}  // namespace qelta::ui
