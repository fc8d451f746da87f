#pragma once

#include <QString>

namespace qelta::ui {

// Where the window's archive is, as Archive Settings... shows it. A place
// is a file's path or a PostgreSQL server's URI.
struct ArchivePlace {
  QString chosen;       // kept in the settings; empty: the user's own
  QString defaultPath;  // the user's own; empty when there is no home for it
  QString given;        // for this run (--db), before the one chosen; or empty
};

}  // namespace qelta::ui
