// qelta-icon SIDE FILE.png: writes the window's satellite as a square PNG,
// for the desktop's icon files (made at build time, so no picture is kept
// in the sources).

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/panels/satellite_picture.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fputs("usage: qelta-icon SIDE FILE.png\n", stderr);
    return 2;
  }
  const int side = std::atoi(argv[1]);
  if (side < 16 || side > 1024) {
    std::fprintf(stderr, "qelta-icon: side '%s' is not from 16 to 1024\n", argv[1]);
    return 2;
  }
  // Drawing needs no screen: run wherever the build runs.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!qelta::ui::SatelliteImage(side).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "qelta-icon: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}
