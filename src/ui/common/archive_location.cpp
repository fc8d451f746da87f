/*
 * Tells archive URIs from file paths by how the text starts, and converts or masks each
 * accordingly. File paths pass through the masking functions unchanged.
 */
#include "ui/common/archive_location.h"

#include "archive/sql/postgres_connection.h"
#include "archive/sql/postgres_uri.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {

// libpq's own URIs among them.
bool IsServerLocation(const QString& location) { return archive::StartsLikeUri(location.toStdString()); }

// Every location is checked here, paths as well as URIs.
QString LocationRefusal(const QString& location) {
  return ToQString(archive::ArchivePlaceRefusal(location.toStdString()));
}

std::string ToLocationString(const QString& location) {
  return IsServerLocation(location) ? location.toStdString() : ToPathString(location);
}

QString ShownLocation(const QString& location) {
  if (!IsServerLocation(location)) return location;
  return ToQString(archive::UriWithoutPassword(location.toStdString()));
}

// The passwords are read from location and then replaced in message, so location must be the one
// the message quotes.
QString WithoutPasswordsOf(const QString& location, const QString& message) {
  if (!IsServerLocation(location)) return message;
  return ToQString(archive::WithoutPasswords(message.toStdString(), archive::PasswordsIn(location.toStdString())));
}

}  // namespace qelta::ui
