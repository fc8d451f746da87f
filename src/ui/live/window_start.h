#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qelta::ui {

// How the window starts: as it always did, or with a log open, connected
// to a TNC or following a log; with the archive of Archive Settings... or
// another for this run.
struct WindowStart {
  enum class Action { None, Open, Connect, Follow };
  Action action = Action::None;
  QString log;           // Open, Follow
  QString source;        // Connect: "HOST:PORT" or "DEVICE[@BAUD]"
  QString recordFolder;  // Connect; empty: the window's default
  QString archive;       // --db PATH|URI; empty: the one set in the window
};

inline constexpr const char* WindowUsage =
    "usage: qelta [LOG | --connect SOURCE [--record DIR] | --follow LOG] [--db PATH|URI]";

// The program's arguments (without its name), or none with the reason in
// *error.
std::optional<WindowStart> ParseWindowStart(const QStringList& args, QString* error);

}  // namespace qelta::ui
