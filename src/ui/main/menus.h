#pragma once

class QAction;
class QMenuBar;

namespace qelta::ui {

// The window's commands: "File" (Open, Exit), "TLM File" (Write TLM File)
// and "Info", which acts itself without a menu. Ctrl+O and Ctrl+Q reach
// Open and Exit without touching their captions.
struct MenuActions {
  QAction* open = nullptr;
  QAction* exit = nullptr;
  QAction* writeTlm = nullptr;
  QAction* info = nullptr;
  // View: Frames... and Statistics..., after Info so the others stay where
  // they stand.
  QAction* frames = nullptr;
  QAction* statistics = nullptr;
};

MenuActions BuildMenus(QMenuBar* bar);

}  // namespace qelta::ui
