#pragma once

// A libpq connection URI (or key=value string) as it may be shown: without
// its password.

#include <string>
#include <string_view>
#include <vector>

namespace qelta::archive {

// True when the text starts as a URI does: a scheme (letters, digits,
// '+', '.' and '-') and "://".
bool StartsLikeUri(std::string_view text);

// The URI with the password taken out of its user part
// ("postgresql://user:secret@host/db" -> "postgresql://user@host/db") and
// every "password=" parameter dropped from its query. libpq's other form,
// "host=/tmp password=secret", loses its password setting the same way.
std::string UriWithoutPassword(std::string_view uri);

// Every password the URI carries, as written and percent-decoded, so that
// a message that quotes the URI can be cleaned of them.
std::vector<std::string> PasswordsIn(std::string_view uri);

// The message with every password that stands as a token of its own
// replaced by "***": one that merely makes part of a longer word ("pa" in
// "password") is left, so that the message still reads as written.
std::string WithoutPasswords(std::string message, const std::vector<std::string>& passwords);

}  // namespace qelta::archive
