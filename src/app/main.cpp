#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "ui/main/main_window.h"
#include "ui/panels/satellite_picture.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QELTA"));
  QApplication::setWindowIcon(qelta::ui::SatelliteIcon());

  qelta::ui::MainWindow window;
  window.adjustSize();
  window.move(window.screen()->availableGeometry().center() - window.rect().center());
  window.show();
  // "qelta LOG" opens LOG as File > Open would, once the window is up.
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    const QString path = arguments.at(1);
    QTimer::singleShot(0, &window, [&window, path] { window.OpenPath(path); });
  }
  return QApplication::exec();
}
