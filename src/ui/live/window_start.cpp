/*
 * Turns the command line into a WindowStart in one pass from left to right, then checks the rules
 * that need the whole line. The first problem found ends the parse with its reason in *error and
 * no result.
 */
#include "ui/live/window_start.h"

#include "ingest/tnc_address.h"
#include "ui/common/archive_location.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

// The value after option at args[i], or none when it is missing.
std::optional<QString> ValueOf(const QStringList& args, qsizetype& i, QString* error) {
  if (i + 1 >= args.size()) {
    *error = args[i] + " needs a value";
    return std::nullopt;
  }
  // Moves the caller's index too, so the loop doesn't read the value as an argument of its own.
  // The value is taken as it stands: "--record --db" gives the folder "--db".
  return args[++i];
}

// Runs after the loop, so --record may stand before or after its --connect.
bool Check(const WindowStart& start, QString* error) {
  if (!start.recordFolder.isEmpty() && start.action != WindowStart::Action::Connect) {
    *error = QStringLiteral("--record goes with --connect");
    return false;
  }
  if (start.action != WindowStart::Action::Connect) return true;
  std::string reason;
  // Only tests that the address parses; source stays as text.
  if (!ParseTncAddress(start.source.toStdString(), &reason)) {
    *error = ToQString(reason);
    return false;
  }
  return true;
}

}  // namespace

std::optional<WindowStart> ParseWindowStart(const QStringList& args, QString* error) {
  WindowStart start;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // A bare argument is a log to open, so "a.log --follow b.log" is refused at --follow.
    const bool isAction = arg == "--connect" || arg == "--follow" || !arg.startsWith("--");
    if (isAction && start.action != WindowStart::Action::None) {
      *error = QStringLiteral("one log or source at a time: '%1'").arg(arg);
      return std::nullopt;
    }
    if (arg == "--connect" || arg == "--follow" || arg == "--record" || arg == "--db") {
      const std::optional<QString> value = ValueOf(args, i, error);
      if (!value) return std::nullopt;
      if (arg == "--db") {
        // An empty archive means the one set in the window, so an empty value can't pass as a
        // choice.
        if (value->isEmpty()) {
          *error = QStringLiteral("--db needs a path or a postgresql:// URI");
          return std::nullopt;
        }
        if (const QString refusal = LocationRefusal(*value); !refusal.isEmpty()) {
          *error = refusal;
          return std::nullopt;
        }
        start.archive = *value;
      } else if (arg == "--record") {
        start.recordFolder = *value;
      } else if (arg == "--connect") {
        start.action = WindowStart::Action::Connect;
        start.source = *value;
      } else {
        start.action = WindowStart::Action::Follow;
        start.log = *value;
      }
    } else if (arg.startsWith("--") || arg.isEmpty()) {
      *error = QStringLiteral("unknown option '%1'").arg(arg);
      return std::nullopt;
    } else {
      start.action = WindowStart::Action::Open;
      start.log = arg;
    }
  }
  if (!Check(start, error)) return std::nullopt;
  return start;
}

}  // namespace qelta::ui
