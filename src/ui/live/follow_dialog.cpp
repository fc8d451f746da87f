/*
 * Runs Open's dialog to pick one log; the title is set after PrepareOpenDialog so that it stands,
 * and an empty selection counts as cancelled.
 */
#include "ui/live/follow_dialog.h"

#include <QFileDialog>

#include "ui/common/open_dialog.h"

namespace qelta::ui {

QString AskForFollowedLog(QWidget* parent, const QString& startFolder) {
  QFileDialog dialog(parent);
  PrepareOpenDialog(dialog, startFolder);
  dialog.setWindowTitle(QStringLiteral("Follow Log"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace qelta::ui
