#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  // CI has no display; discovery at build time runs without the tests'
  // environment, so the platform is chosen here.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir runtimeDir;
  setenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit().constData(), 0);
  // Any settings a test writes land here, never in the user's own.
  setenv("XDG_CONFIG_HOME", runtimeDir.path().toLocal8Bit().constData(), 1);
  // And any archive a window adds to, never the user's mission archive.
  setenv("XDG_DATA_HOME", runtimeDir.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
