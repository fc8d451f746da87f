/*
 * Sets up and runs the two modal file dialogs, one for a log that must exist and one for an
 * archive that may be new. Both hand back a path without opening the file, and an empty text when
 * nothing was chosen.
 */
#include "ui/common/open_dialog.h"

#include <QFileDialog>

namespace qelta::ui {

QStringList LogNameFilters() {
  // "*" rather than "*.*": on this system "*.*" would hide names without a dot.
  return {QStringLiteral("Log Files (*.kss)"), QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")};
}

void PrepareOpenDialog(QFileDialog& dialog, const QString& startFolder) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setWindowTitle(QStringLiteral("Open"));
  // Without a start folder the directory is left to Qt's own choice.
  if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
  dialog.setNameFilters(LogNameFilters());
  dialog.selectNameFilter(LogNameFilters().front());
  dialog.selectFile(QString());
}

QString AskForLogPath(QWidget* parent, const QString& startFolder) {
  QFileDialog dialog(parent);
  PrepareOpenDialog(dialog, startFolder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // ExistingFile mode lets the user pick one file only, so the first is the whole selection.
  return dialog.selectedFiles().front();
}

QString AskForArchiveFile(QWidget* parent, const QString& startFolder) {
  // Set up here rather than by PrepareOpenDialog, whose ExistingFile mode would refuse a new name
  // and whose filters are for logs.
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A name not there yet is a new archive.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowTitle(QStringLiteral("Archive"));
  // The button says Choose because accepting may name an archive that does not exist yet.
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
  if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
  dialog.setNameFilters({QStringLiteral("Archives (*.sqlite *.db)"), QStringLiteral("All Files (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace qelta::ui
