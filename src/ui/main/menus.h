#pragma once

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

namespace qelta::ui {

// The window's commands: "File" (Open, Reload, Recent, the live pass's
// Connect to TNC..., Follow Log... and Stop, Exit), "TLM File" (Write TLM
// File), "Info", which acts itself without a menu, and "View" after it.
// Ctrl+O and Ctrl+Q reach Open and Exit without touching their captions.
// The frame keys act wherever the focus is and stand in no menu.
struct MenuActions {
  QAction* open = nullptr;
  QAction* reload = nullptr;
  QMenu* recent = nullptr;
  QAction* connectTnc = nullptr;
  QAction* followLog = nullptr;
  QAction* stop = nullptr;
  QAction* exit = nullptr;
  QAction* writeTlm = nullptr;
  QAction* info = nullptr;
  // View: Frames... and Statistics..., after Info so the others stay where
  // they stand.
  QAction* frames = nullptr;
  QAction* statistics = nullptr;

  // View: Trends..., the mission archive over time.
  QAction* trends = nullptr;
  // Archive: Add Loaded Logs, checkable, after every other menu; then
  // Archive Settings..., where the archive is.
  QAction* addLoadedLogs = nullptr;
  QAction* archiveSettings = nullptr;
  // Station: Station..., the station and forwarding to the network's
  // database, after Archive.
  QAction* station = nullptr;

  QAction* goToFrame = nullptr;
  QAction* xAxisRecord = nullptr;
  QAction* xAxisSatTime = nullptr;
  QAction* xAxisReception = nullptr;

  QAction* nextFrame = nullptr;
  QAction* previousFrame = nullptr;
  QAction* firstFrame = nullptr;
  QAction* lastFrame = nullptr;
  QAction* copyFrame = nullptr;
  QAction* cancelLoad = nullptr;
};

MenuActions BuildMenus(QMenuBar* bar);
// "View": Go to Frame... and the X axis choice.
void BuildViewMenu(QMenuBar* bar, MenuActions& actions);
// "Archive", after every other menu.
void BuildArchiveMenu(QMenuBar* bar, MenuActions& actions);
// "Station", after Archive.
void BuildStationMenu(QMenuBar* bar, MenuActions& actions);
// The keys without a menu item, on window.
void BuildFrameKeys(QWidget* window, MenuActions& actions);

}  // namespace qelta::ui
