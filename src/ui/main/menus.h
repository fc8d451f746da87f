#pragma once

class QAction;
class QMenuBar;

namespace qelta::ui {

// The window's commands: "File" (Open, the live pass's Connect to TNC...,
// Follow Log... and Stop, Exit), "TLM File" (Write TLM File)
// and "Info", which acts itself without a menu. Ctrl+O and Ctrl+Q reach
// Open and Exit without touching their captions.
struct MenuActions {
  QAction* open = nullptr;
  QAction* connectTnc = nullptr;
  QAction* followLog = nullptr;
  QAction* stop = nullptr;
  QAction* exit = nullptr;
  QAction* writeTlm = nullptr;
  QAction* info = nullptr;
};

MenuActions BuildMenus(QMenuBar* bar);

}  // namespace qelta::ui
