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

}  // namespace

MenuActions BuildMenus(QMenuBar* bar) {
  MenuActions actions;
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("MnuFile"));
  actions.open = AddItem(file, "MenuFileOpen", "Open", QKeySequence(Qt::CTRL | Qt::Key_O));
  file->addSeparator();
  actions.connectTnc = AddItem(file, "MenuFileConnect", "Connect to TNC...");
  actions.followLog = AddItem(file, "MenuFileFollow", "Follow Log...");
  actions.stop = AddItem(file, "MenuFileStop", "Stop");
  actions.stop->setEnabled(false);
  file->addSeparator();
  actions.exit = AddItem(file, "MenuFileExit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* settings = bar->addMenu(QStringLiteral("TLM File"));
  settings->setObjectName(QStringLiteral("MnuSettings"));
  actions.writeTlm = AddItem(settings, "WriteTLMFile", "Write TLM File");

  actions.info = bar->addAction(QStringLiteral("Info"));
  actions.info->setObjectName(QStringLiteral("MnuInfo"));
  return actions;
}

}  // namespace qelta::ui
