#pragma once

// The archive's statements as PostgreSQL takes them.

#include <string>
#include <string_view>

namespace qelta::archive {

struct PostgresSqlText {
  std::string sql;         // with $1, $2 ... in place of ?1, ?2 ...
  int parameterCount = 0;  // the highest parameter number used
};

// Turns ?N into $N outside string literals, quoted names, dollar-quoted
// text and comments, where a '?' is only a character.
PostgresSqlText TranslateParameters(std::string_view sql);

// True for a statement a cursor can run: one that starts with SELECT,
// VALUES or TABLE (after comments and opening parentheses), or a WITH
// that changes no data.
bool IsPlainQuery(std::string_view sql);

}  // namespace qelta::archive
