#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "test_logs.h"
#include "ui/main/main_window.h"

namespace qelta::uitest {

// A main window whose file dialog answers from a queue (an empty answer is a
// cancel) and whose Exit only counts, over a fresh folder for logs.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest();
  ~WindowTest() override;

  // Writes a log into the folder and returns its path.
  std::string MakeLog(const std::string& name, const Bytes& bytes);
  // Answers the next dialog with path and chooses File > Open.
  void Open(const std::string& path);
  void Trigger(const char* actionName);

  template <typename W>
  W* Find(const QString& name) const {
    W* widget = window->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  QLineEdit* Box(int channel) const;
  std::string Text(const char* lineEditName) const;
  std::string BoxText(int channel) const { return Box(channel)->text().toStdString(); }
  QColor BoxColour(int channel) const { return Box(channel)->palette().color(QPalette::Base); }
  void Select(int channel);

  testing::TempDir dir;
  testing::TempDir settingsDir;        // apart from the logs, whose folder tests list
  std::deque<QString> dialogAnswers;   // Open's and Follow Log's
  std::deque<QString> connectAnswers;  // Connect to TNC's
  std::vector<QString> dialogFolders;  // where each Open dialog started
  // Go to Frame answers; each call's (current, count) is kept.
  std::deque<std::optional<int>> frameAnswers;
  std::vector<std::pair<int, int>> frameAsked;
  std::deque<QString> pngAnswers;
  QString pngSuggested;  // what the last Save dialog offered
  int dialogCalls = 0;
  int quitCalls = 0;
  ui::WindowSeams seams;  // the window's, answering from the queues above
  std::unique_ptr<ui::MainWindow> window;
};

}  // namespace qelta::uitest
