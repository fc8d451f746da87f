#include <QApplication>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "network/outbox.h"
#include "ui/live/window_start.h"
#include "ui/main/main_window.h"
#include "ui/panels/satellite_picture.h"

namespace {

void Begin(qelta::ui::MainWindow& window, const qelta::ui::WindowStart& start) {
  using Action = qelta::ui::WindowStart::Action;
  switch (start.action) {
    case Action::None:
      break;
    case Action::Open:
      window.OpenPath(start.log);
      break;
    case Action::Connect:
      window.ConnectTo(start.source, start.recordFolder);
      break;
    case Action::Follow:
      window.Follow(start.log);
      break;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  // An archive on a server that does not answer holds the window's archive
  // threads, and its exit, no longer than this (libpq's own default is to
  // wait as long as the network does). Set before any thread starts.
  setenv("PGCONNECT_TIMEOUT", "10", 0);
  // A connection that closes under a write (a server or a TNC gone) is an
  // error its owner reports, not a signal that ends the window unseen.
  std::signal(SIGPIPE, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QELTA"));
  QApplication::setWindowIcon(qelta::ui::SatelliteIcon());

  QString error;
  const std::optional<qelta::ui::WindowStart> start = qelta::ui::ParseWindowStart(app.arguments().mid(1), &error);
  if (!start) {
    std::fprintf(stderr, "qelta: %s\n%s\n", error.toLocal8Bit().constData(), qelta::ui::WindowUsage);
    return 2;
  }

  qelta::ui::WindowSeams seams;
  seams.archivePath = start->archive;
  if (!seams.archivePath.isEmpty()) {
    // The outbox stays the user's own, wherever this run's archive is.
    try {
      seams.outboxPath = QString::fromStdString(qelta::network::DefaultOutboxPath());
    } catch (const std::exception&) {
      // No home for it: forwarding says so when it starts.
    }
  }
  qelta::ui::MainWindow window(seams);
  window.adjustSize();
  window.move(window.screen()->availableGeometry().center() - window.rect().center());
  window.show();
  // Once the window is on view, as if the user had chosen the command.
  QMetaObject::invokeMethod(
      &window, [&window, &start] { Begin(window, *start); }, Qt::QueuedConnection);
  return QApplication::exec();
}
