/*
 * Asks the user for one existing log file through Qt's own file dialog, listing the .kss filter
 * first.
 */
#include "ui/main/open_dialog.h"

#include <QFileDialog>

namespace qelta::ui {

QStringList LogNameFilters() {
  // "*" rather than "*.*": on this system "*.*" would hide names without a dot.
  return {QStringLiteral("Log Files (*.kss)"), QStringLiteral("Text Files (*.txt)"),
          QStringLiteral("All Files (*)")};
}

void PrepareOpenDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setWindowTitle(QStringLiteral("Open"));
  dialog.setNameFilters(LogNameFilters());
  dialog.selectNameFilter(LogNameFilters().front());
  dialog.selectFile(QString());
}

QString AskForLogPath(QWidget* parent) {
  QFileDialog dialog(parent);
  PrepareOpenDialog(dialog);
  // Cancelling gives an empty path, which OnFollow and OpenPath take as no choice. ExistingFile
  // allows a single file, so the front entry is the whole answer.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace qelta::ui
