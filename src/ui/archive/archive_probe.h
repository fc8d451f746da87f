#pragma once

#include <QString>

namespace qelta::ui {

// What is at a place the user gives for the archive, looked at without
// changing anything there: opened for reading, never created or upgraded.
struct ArchiveProbe {
  enum class Finding {
    Archive,  // an archive to read and add to
    Nothing,  // no archive yet: the first add makes it
    Older,    // an older archive: the next add upgrades it
    Unusable,
  };
  Finding finding = Finding::Unusable;
  QString problem;  // Unusable: why, without a password
};

// Connects to a server (a libpq URI) or looks at a file's path. Takes as
// long as the server takes to answer: never on the window's thread.
ArchiveProbe ProbeArchive(const QString& location);

}  // namespace qelta::ui
