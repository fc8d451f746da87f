/*
 * Words the archive's failures by matching the start of a reason and the joining text in a status
 * line, so these strings must stay in step.
 */
#include "ui/archive/archive_trouble.h"

namespace qelta::ui {
namespace {

const QString NotArchived = QStringLiteral("; not archived: ");

}  // namespace

QString ArchiveTrouble(const QString& archivePath, const QString& reason) {
  const QString quoted = QStringLiteral("'%1'").arg(archivePath);
  // With /a/x, the reason "'/a/x' is locked" becomes "archive '/a/x' is locked".
  if (!archivePath.isEmpty() && reason.startsWith(quoted)) return QStringLiteral("archive ") + reason;
  // A server's words name it unquoted.
  if (const QString named = archivePath + QStringLiteral(": "); !archivePath.isEmpty() && reason.startsWith(named)) {
    return QStringLiteral("archive %1: %2").arg(quoted, reason.mid(named.size()));
  }
  return QStringLiteral("archive %1: %2").arg(quoted, reason);
}

QString NoArchivePathTrouble() {
  return QStringLiteral("no archive: neither XDG_DATA_HOME nor HOME is set; set one and start QELTA again");
}

QString WithArchiveTrouble(const QString& statusText, const QString& trouble) {
  QString text = statusText;
  // "Loaded; not archived: A" is cut back to "Loaded" before trouble B is appended.
  const qsizetype earlier = text.indexOf(NotArchived);
  if (earlier >= 0) text.truncate(earlier);
  return text.isEmpty() ? QStringLiteral("not archived: ") + trouble : text + NotArchived + trouble;
}

}  // namespace qelta::ui
