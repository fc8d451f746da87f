#include "archive/sql/postgres_sql_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qelta::archive {
namespace {

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the quoted piece that opens at `at` with `quote`; a doubled
// quote stands for itself, and in an E'...' string a backslash escapes.
std::size_t QuotedEnd(std::string_view sql, std::size_t at, char quote, bool backslashEscapes) {
  std::size_t i = at + 1;
  while (i < sql.size()) {
    if (backslashEscapes && sql[i] == '\\') {
      i += 2;
    } else if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        i += 2;
      } else {
        return i + 1;
      }
    } else {
      ++i;
    }
  }
  return sql.size();
}

// Block comments nest in PostgreSQL.
std::size_t BlockCommentEnd(std::string_view sql, std::size_t at) {
  int depth = 0;
  std::size_t i = at;
  while (i + 1 < sql.size()) {
    if (sql[i] == '/' && sql[i + 1] == '*') {
      ++depth;
      i += 2;
    } else if (sql[i] == '*' && sql[i + 1] == '/') {
      i += 2;
      if (--depth == 0) return i;
    } else {
      ++i;
    }
  }
  return sql.size();
}

// $tag$ ... $tag$: the tag (possibly empty) is a name that does not start
// with a digit. npos when `at` opens no dollar quote.
std::size_t DollarQuoteEnd(std::string_view sql, std::size_t at) {
  std::size_t i = at + 1;
  if (i < sql.size() && IsDigit(sql[i])) return std::string_view::npos;
  while (i < sql.size() && IsWordChar(sql[i]) && sql[i] != '$') ++i;
  if (i >= sql.size() || sql[i] != '$') return std::string_view::npos;
  const std::string_view tag = sql.substr(at, i - at + 1);
  const std::size_t close = sql.find(tag, i + 1);
  return close == std::string_view::npos ? sql.size() : close + tag.size();
}

// The end of the piece starting at `at` that is not SQL to translate (a
// literal, a quoted name, a comment), or `at` itself when none starts there.
std::size_t SkippedEnd(std::string_view sql, std::size_t at) {
  const char c = sql[at];
  const bool wordBefore = at > 0 && IsWordChar(sql[at - 1]);
  if (c == '\'') {
    const bool escaped =
        wordBefore && (sql[at - 1] == 'E' || sql[at - 1] == 'e') && !(at > 1 && IsWordChar(sql[at - 2]));
    return QuotedEnd(sql, at, '\'', escaped);
  }
  if (c == '"') return QuotedEnd(sql, at, '"', false);
  if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') return std::min(sql.find('\n', at), sql.size());
  if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') return BlockCommentEnd(sql, at);
  if (c == '$' && !wordBefore) {
    const std::size_t end = DollarQuoteEnd(sql, at);
    if (end != std::string_view::npos) return end;
  }
  return at;
}

}  // namespace

PostgresSqlText TranslateParameters(std::string_view sql) {
  PostgresSqlText out;
  out.sql.reserve(sql.size());
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t skipped = SkippedEnd(sql, i);
    if (skipped > i) {
      out.sql.append(sql.substr(i, skipped - i));
      i = skipped;
      continue;
    }
    if (sql[i] == '?' && i + 1 < sql.size() && IsDigit(sql[i + 1])) {
      std::size_t end = i + 1;
      int number = 0;
      while (end < sql.size() && IsDigit(sql[end])) {
        number = std::min(number * 10 + (sql[end] - '0'), 1'000'000);
        ++end;
      }
      out.sql += '$';
      out.sql.append(sql.substr(i + 1, end - i - 1));
      out.parameterCount = std::max(out.parameterCount, number);
      i = end;
      continue;
    }
    out.sql += sql[i];
    ++i;
  }
  return out;
}

namespace {

std::string UpperWordAt(std::string_view sql, std::size_t at) {
  std::size_t end = at;
  while (end < sql.size() && IsWordChar(sql[end])) ++end;
  std::string word(sql.substr(at, end - at));
  std::transform(word.begin(), word.end(), word.begin(),
                 [](char c) { return std::toupper(static_cast<unsigned char>(c)); });
  return word;
}

// True when a word that changes data appears outside quotes and comments
// (a WITH that a cursor cannot run).
bool ChangesData(std::string_view sql) {
  constexpr std::array<std::string_view, 4> Changes = {"INSERT", "UPDATE", "DELETE", "MERGE"};
  std::size_t i = 0;
  while (i < sql.size()) {
    if (const std::size_t skipped = SkippedEnd(sql, i); skipped > i) {
      i = skipped;
    } else if (IsWordChar(sql[i])) {
      const std::string word = UpperWordAt(sql, i);
      if (std::find(Changes.begin(), Changes.end(), word) != Changes.end()) return true;
      i += word.size();
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace

bool IsPlainQuery(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i])) != 0 || sql[i] == '(') {
      ++i;
    } else if (const std::size_t skipped = SkippedEnd(sql, i); skipped > i && sql[i] != '\'' && sql[i] != '"') {
      i = skipped;
    } else {
      break;
    }
  }
  const std::string word = UpperWordAt(sql, i);
  if (word == "WITH") return !ChangesData(sql);
  constexpr std::array<std::string_view, 3> Queries = {"SELECT", "VALUES", "TABLE"};
  return std::find(Queries.begin(), Queries.end(), word) != Queries.end();
}

}  // namespace qelta::archive
