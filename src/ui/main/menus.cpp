/*
 * Builds the window's menus and shortcut keys and hands them back as action pointers for the
 * window to connect; nothing here reacts to a trigger. BuildMenus creates the MenuActions struct,
 * and the other builders fill in their own fields of it, which stay null until then. The order of
 * the calls on one bar sets the order of its menus. Qt parents own the actions, so the struct's
 * copies of the pointers free nothing.
 */
#include "ui/main/menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace qelta::ui {
namespace {

// The text is read as Latin-1, so a caption with UTF-8 characters beyond ASCII would come out
// garbled. An empty shortcut leaves the item to be reached by menu alone.
QAction* AddItem(QMenu* menu, const char* objectName, const char* caption, QKeySequence shortcut = {}) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QString::fromLatin1(objectName));
  action->setShortcut(shortcut);
  return action;
}

QAction* AddKey(QWidget* window, const char* objectName, QKeySequence shortcut) {
  auto* action = new QAction(window);
  action->setObjectName(QString::fromLatin1(objectName));
  action->setShortcut(shortcut);
  // Being the action's parent only settles ownership; the shortcut works once the action is also
  // added to the widget.
  window->addAction(action);
  return action;
}

QAction* AddChoice(QMenu* menu, QActionGroup* group, const char* objectName, const char* caption) {
  QAction* action = AddItem(menu, objectName, caption);
  action->setCheckable(true);
  group->addAction(action);
  return action;
}

}  // namespace

MenuActions BuildMenus(QMenuBar* bar) {
  MenuActions actions;
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("MnuFile"));
  actions.open = AddItem(file, "MenuFileOpen", "Open", QKeySequence(Qt::CTRL | Qt::Key_O));
  actions.reload = AddItem(file, "MenuFileReload", "Reload", QKeySequence(Qt::Key_F5));
  actions.recent = file->addMenu(QStringLiteral("Recent"));
  actions.recent->setObjectName(QStringLiteral("MenuFileRecent"));
  file->addSeparator();
  actions.connectTnc = AddItem(file, "MenuFileConnect", "Connect to TNC...");
  actions.followLog = AddItem(file, "MenuFileFollow", "Follow Log...");
  actions.stop = AddItem(file, "MenuFileStop", "Stop");
  // Only a live pass can be stopped: OnPassStarted enables this and the controller's passOver
  // disables it again.
  actions.stop->setEnabled(false);
  file->addSeparator();
  actions.exit = AddItem(file, "MenuFileExit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* settings = bar->addMenu(QStringLiteral("TLM File"));
  settings->setObjectName(QStringLiteral("MnuSettings"));
  actions.writeTlm = AddItem(settings, "WriteTLMFile", "Write TLM File");

  // An action placed straight on the bar triggers on click instead of opening a menu.
  actions.info = bar->addAction(QStringLiteral("Info"));
  actions.info->setObjectName(QStringLiteral("MnuInfo"));
  return actions;
}

void BuildArchiveMenu(QMenuBar* bar, MenuActions& actions) {
  QMenu* archive = bar->addMenu(QStringLiteral("Archive"));
  archive->setObjectName(QStringLiteral("MnuArchive"));
  actions.addLoadedLogs = AddItem(archive, "MenuArchiveAddLoaded", "Add Loaded Logs");
  actions.addLoadedLogs->setCheckable(true);
  // A starting value: WireArchive sets the controller's own choice before it connects toggled.
  actions.addLoadedLogs->setChecked(true);
  archive->addSeparator();
  actions.archiveSettings = AddItem(archive, "MenuArchiveSettings", "Archive Settings...");
}

void BuildStationMenu(QMenuBar* bar, MenuActions& actions) {
  QMenu* station = bar->addMenu(QStringLiteral("Station"));
  station->setObjectName(QStringLiteral("MnuStation"));
  actions.station = AddItem(station, "MenuStationSettings", "Station...");
}

void BuildViewMenu(QMenuBar* bar, MenuActions& actions) {
  QMenu* view = bar->addMenu(QStringLiteral("View"));
  view->setObjectName(QStringLiteral("MnuView"));
  actions.frames = AddItem(view, "MenuViewFrames", "Frames...");
  actions.statistics = AddItem(view, "MenuViewStatistics", "Statistics...");
  actions.trends = AddItem(view, "MenuViewTrends", "Trends...");
  view->addSeparator();
  actions.goToFrame = AddItem(view, "MenuViewGoTo", "Go to Frame...", QKeySequence(Qt::CTRL | Qt::Key_G));
  QMenu* xAxis = view->addMenu(QStringLiteral("X axis"));
  xAxis->setObjectName(QStringLiteral("MenuViewXAxis"));
  // An action group is exclusive by default, so checking one axis unchecks the other two.
  auto* group = new QActionGroup(xAxis);
  actions.xAxisRecord = AddChoice(xAxis, group, "MenuXAxisRecord", "Record number");
  actions.xAxisSatTime = AddChoice(xAxis, group, "MenuXAxisSatTime", "Satellite time");
  actions.xAxisReception = AddChoice(xAxis, group, "MenuXAxisReception", "Reception time (UTC)");
  actions.xAxisRecord->setChecked(true);
  // Stays off until the store has reception times; JoinArrivals sets it again as live records come
  // in.
  actions.xAxisReception->setEnabled(false);
}

void BuildFrameKeys(QWidget* window, MenuActions& actions) {
  actions.nextFrame = AddKey(window, "KeyNextFrame", QKeySequence(Qt::Key_PageDown));
  actions.previousFrame = AddKey(window, "KeyPreviousFrame", QKeySequence(Qt::Key_PageUp));
  actions.firstFrame = AddKey(window, "KeyFirstFrame", QKeySequence(Qt::CTRL | Qt::Key_Home));
  actions.lastFrame = AddKey(window, "KeyLastFrame", QKeySequence(Qt::CTRL | Qt::Key_End));
  // The platform's standard copy key, Ctrl+C on Windows and Linux.
  actions.copyFrame = AddKey(window, "KeyCopyFrame", QKeySequence(QKeySequence::Copy));
  actions.cancelLoad = AddKey(window, "KeyCancelLoad", QKeySequence());  // Escape while loading
  // Disabled and without a key, so it cannot fire until both are set.
  actions.cancelLoad->setEnabled(false);
}

}  // namespace qelta::ui
