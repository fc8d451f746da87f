#pragma once

// Where the mission archive is, as the user gives it: an SQLite file's
// path, or a PostgreSQL server's libpq URI ("postgresql://..."), which may
// carry a password. Wherever the window shows the place (status line,
// titles, messages) it shows it without the password.

#include <QString>
#include <string>

namespace qelta::ui {

// A URI rather than a file's path: a server's, or one of a scheme no
// archive can be at, which opening refuses (never made into folders).
bool IsServerLocation(const QString& location);

// Empty when the location may name an archive; else why not, without its
// password.
QString LocationRefusal(const QString& location);

// As the core opens it: a URI as written, a path as the system spells it.
std::string ToLocationString(const QString& location);

// The place as it may be shown: a URI without its password.
QString ShownLocation(const QString& location);

// The message with every password the location carries replaced by "***":
// for the words of whoever quoted the place as it was given.
QString WithoutPasswordsOf(const QString& location, const QString& message);

}  // namespace qelta::ui
