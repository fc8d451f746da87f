#include <QApplication>
#include <QScreen>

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
  return QApplication::exec();
}
