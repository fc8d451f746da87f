#pragma once

#include <QObject>
#include <QThread>
#include <atomic>

namespace qelta::ui {

// A thread for a worker whose owner (a window) may go while the worker is
// still busy: the owner cuts its connections to the worker and calls
// quit(); the thread ends once the work under way is done and then deletes
// the worker and itself. It belongs to the application, so that should the
// application go first, its deletion waits for the work (which may give
// up early through giveUp) and no thread runs into the program's exit.
class WorkerThread : public QThread {
 public:
  WorkerThread();
  ~WorkerThread() override;

  // Moves worker (which has no parent) onto the thread and starts it.
  void Run(QObject* worker, Priority priority = LowPriority);

  // Set as the thread is deleted: work that checks it stops at once.
  std::atomic<bool> giveUp = false;
};

}  // namespace qelta::ui
