#include "archive/sql/postgres_uri.h"

#include <algorithm>

namespace qelta::archive {
namespace {

constexpr std::string_view SchemeEnd = "://";
constexpr std::string_view PasswordKey = "password=";

struct UriParts {
  std::string_view head;      // the scheme and "://"
  std::string_view userinfo;  // before the last '@' of the authority, or empty
  std::string_view rest;      // the hosts, the path and the query
};

UriParts Split(std::string_view uri) {
  const std::size_t schemeEnd = uri.find(SchemeEnd);
  if (schemeEnd == std::string_view::npos) return {{}, {}, uri};
  const std::size_t start = schemeEnd + SchemeEnd.size();
  // As libpq reads it: user information ends at the first '@' before any '/'.
  const std::size_t at = uri.find_first_of("@/", start);
  if (at == std::string_view::npos || uri[at] != '@') return {uri.substr(0, start), {}, uri.substr(start)};
  return {uri.substr(0, start), uri.substr(start, at - start), uri.substr(at + 1)};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Calls f(parameter, isPassword) for each '&'-separated parameter of the
// query; the text before '?' is handed over as one non-password piece.
template <typename F>
void ForEachQueryPart(std::string_view rest, F f) {
  const std::size_t question = rest.find('?');
  if (question == std::string_view::npos) {
    f(rest, false, true);
    return;
  }
  f(rest.substr(0, question + 1), false, true);
  std::string_view query = rest.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view parameter = query.substr(0, amp);
    f(parameter, parameter.starts_with(PasswordKey), false);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
}

// A "key=value key='a value'" connection string, libpq's other form: calls
// f(setting, value, isPassword) for each setting.
template <typename F>
void ForEachSetting(std::string_view text, F f) {
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  };
  while (skipSpace(), i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    const std::string_view key = text.substr(start, i - start);
    skipSpace();
    if (i < text.size() && text[i] == '=') ++i;
    skipSpace();
    const std::size_t valueStart = i;
    if (i < text.size() && text[i] == '\'') {
      for (++i; i < text.size() && text[i] != '\''; ++i) {
        if (text[i] == '\\') ++i;
      }
      i = std::min(i + 1, text.size());
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    }
    f(text.substr(start, i - start), text.substr(valueStart, i - valueStart), key == "password");
  }
}

bool IsUri(std::string_view text) { return text.find(SchemeEnd) != std::string_view::npos; }

void AddPassword(std::vector<std::string>& passwords, std::string_view written) {
  if (written.empty()) return;
  passwords.emplace_back(written);
  std::string decoded = PercentDecoded(written);
  if (decoded != written) passwords.push_back(std::move(decoded));
}

// Letters and digits make words; any other byte (punctuation, space, the
// bytes of a character beyond ASCII) stands between them.
bool IsWordByte(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the password at `at` is a token of its own rather than part of a
// longer word ("pa" in "password"): at either end, the message ends, or a
// byte that is not a letter or digit stands on one side of the edge.
bool StandsAlone(std::string_view message, std::size_t at, std::string_view password) {
  const std::size_t end = at + password.size();
  const bool startFree = at == 0 || !IsWordByte(message[at - 1]) || !IsWordByte(password.front());
  const bool endFree = end == message.size() || !IsWordByte(message[end]) || !IsWordByte(password.back());
  return startFree && endFree;
}

}  // namespace

bool StartsLikeUri(std::string_view text) {
  const std::size_t end = text.find(SchemeEnd);
  if (end == 0 || end == std::string_view::npos) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '.' ||
           c == '-';
  });
}

std::string UriWithoutPassword(std::string_view uri) {
  if (!IsUri(uri)) {
    std::string out;
    ForEachSetting(uri, [&](std::string_view setting, std::string_view, bool isPassword) {
      if (isPassword) return;
      if (!out.empty()) out += ' ';
      out += setting;
    });
    return out;
  }
  const UriParts parts = Split(uri);
  std::string out(parts.head);
  if (!parts.userinfo.empty()) {
    out += parts.userinfo.substr(0, parts.userinfo.find(':'));
    out += '@';
  }
  bool firstParameter = true;
  ForEachQueryPart(parts.rest, [&](std::string_view piece, bool isPassword, bool isPath) {
    if (isPath) {
      out += piece;
      return;
    }
    if (isPassword) return;
    if (!firstParameter) out += '&';
    out += piece;
    firstParameter = false;
  });
  if (out.ends_with('?')) out.pop_back();
  return out;
}

std::vector<std::string> PasswordsIn(std::string_view uri) {
  std::vector<std::string> passwords;
  if (!IsUri(uri)) {
    ForEachSetting(uri, [&](std::string_view, std::string_view value, bool isPassword) {
      if (!isPassword) return;
      AddPassword(passwords, value);
      if (value.size() >= 2 && value.front() == '\'') AddPassword(passwords, value.substr(1, value.size() - 2));
    });
    return passwords;
  }
  const UriParts parts = Split(uri);
  const std::size_t colon = parts.userinfo.find(':');
  if (colon != std::string_view::npos) AddPassword(passwords, parts.userinfo.substr(colon + 1));
  ForEachQueryPart(parts.rest, [&](std::string_view piece, bool isPassword, bool) {
    if (isPassword) AddPassword(passwords, piece.substr(PasswordKey.size()));
  });
  return passwords;
}

std::string WithoutPasswords(std::string message, const std::vector<std::string>& passwords) {
  constexpr std::string_view Mask = "***";
  for (const std::string& password : passwords) {
    if (password.empty()) continue;
    for (std::size_t at = message.find(password); at != std::string::npos;) {
      if (StandsAlone(message, at, password)) {
        message.replace(at, password.size(), Mask);
        at = message.find(password, at + Mask.size());
      } else {
        at = message.find(password, at + 1);
      }
    }
  }
  return message;
}

}  // namespace qelta::archive
