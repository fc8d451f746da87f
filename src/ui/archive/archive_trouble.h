#pragma once

// The words the window uses when a log cannot go into the archive: beside
// the load's own words on the status line, never in their place.

#include <QString>

namespace qelta::ui {

// "archive '/a/archive.sqlite': reason", the place named once even where the
// archive's reason names it already. archivePath is the place as it may be
// shown: a server without its password.
QString ArchiveTrouble(const QString& archivePath, const QString& reason);

// Why the window has no archive at all: no folder to keep it in.
QString NoArchivePathTrouble();

// The status text with the archive's trouble after it, once: an earlier
// trouble on the text gives way to this one.
QString WithArchiveTrouble(const QString& statusText, const QString& trouble);

}  // namespace qelta::ui
