#include "ui/main/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qelta::ui {
namespace {

QAction* AddItem(QMenu* menu, const char* objectName, const char* caption, QKeySequence shortcut = {}) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QString::fromLatin1(objectName));
  action->setShortcut(shortcut);
  return action;
}

void BuildViewMenu(QMenuBar* bar, MenuActions& actions) {
  QMenu* view = bar->addMenu(QStringLiteral("View"));
  view->setObjectName(QStringLiteral("MnuView"));
  actions.frames = AddItem(view, "MenuViewFrames", "Frames...");
  actions.statistics = AddItem(view, "MenuViewStatistics", "Statistics...");
}

}  // namespace

MenuActions BuildMenus(QMenuBar* bar) {
  MenuActions actions;
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("MnuFile"));
  actions.open = AddItem(file, "MenuFileOpen", "Open", QKeySequence(Qt::CTRL | Qt::Key_O));
  actions.exit = AddItem(file, "MenuFileExit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* settings = bar->addMenu(QStringLiteral("TLM File"));
  settings->setObjectName(QStringLiteral("MnuSettings"));
  actions.writeTlm = AddItem(settings, "WriteTLMFile", "Write TLM File");

  actions.info = bar->addAction(QStringLiteral("Info"));
  actions.info->setObjectName(QStringLiteral("MnuInfo"));
  BuildViewMenu(bar, actions);
  return actions;
}

}  // namespace qelta::ui
