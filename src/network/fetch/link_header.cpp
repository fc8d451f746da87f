/*
 * Parses a whole Link header into URIs with their relations, then picks the first link related to
 * "next". One cursor, m_at, moves left to right, and each Read method leaves it just past what it
 * consumed. Since every link is read before one is chosen, a malformed link after the "next" one
 * still throws.
 */
#include "network/fetch/link_header.h"

#include <vector>

#include "model/error.h"

namespace qelta::network {
namespace {

struct LinkValue {
  std::string uri;
  std::vector<std::string> relations;  // lower case
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Changes ASCII letters only, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    // Trailing blanks end the loop with an empty word, which is dropped: "next " gives one word.
    if (i > start) words.push_back(LowerCase(text.substr(start, i - start)));
  }
  return words;
}

// Reads the header left to right; each step consumes what it reads.
class LinkReader {
 public:
  explicit LinkReader(std::string_view header) : m_text(header) {}

  // A header of nothing but blanks and commas gives an empty list, and empty elements, as in
  // "<a>,,<b>", are skipped.
  std::vector<LinkValue> ReadAll() {
    std::vector<LinkValue> links;
    for (;;) {
      SkipSpaceAndCommas();
      if (AtEnd()) return links;
      links.push_back(ReadLinkValue());
      SkipSpace();
      if (!AtEnd() && Peek() != ',') Fail("expected ',' between links");
    }
  }

 private:
  LinkValue ReadLinkValue() {
    if (Peek() != '<') Fail("expected '<'");
    const std::size_t close = m_text.find('>', m_at);
    if (close == std::string_view::npos) Fail("no '>' after '<'");
    // m_at is still on '<': for "<ab>" at 0, close is 3 and the two characters from 1 are taken.
    LinkValue link{std::string(m_text.substr(m_at + 1, close - m_at - 1)), {}};
    m_at = close + 1;
    for (SkipSpace(); !AtEnd() && Peek() == ';'; SkipSpace()) {
      ++m_at;
      SkipSpace();
      const std::string name = LowerCase(ReadToken());
      // A ';' with nothing after it, as in "<a>;", ends here too.
      if (name.empty()) Fail("a parameter without a name");
      SkipSpace();
      // Stays empty for a parameter without '='.
      std::string value;
      if (!AtEnd() && Peek() == '=') {
        ++m_at;
        SkipSpace();
        value = !AtEnd() && Peek() == '"' ? ReadQuoted() : ReadToken();
      }
      // A second rel is to be ignored (RFC 8288, 3.3).
      if (name == "rel" && link.relations.empty()) link.relations = Words(value);
    }
    return link;
  }

  // May return an empty text and consume nothing; callers decide whether that is allowed.
  std::string ReadToken() {
    const std::size_t start = m_at;
    while (!AtEnd() && !IsSpace(Peek()) && Peek() != ';' && Peek() != ',' && Peek() != '=' && Peek() != '"') ++m_at;
    return std::string(m_text.substr(start, m_at - start));
  }

  std::string ReadQuoted() {
    std::string value;
    // Starts on the opening quote, which the first increment skips.
    for (++m_at; !AtEnd(); ++m_at) {
      if (Peek() == '"') {
        ++m_at;
        return value;
      }
      // A backslash is dropped and the next character taken as it is, so an escaped quote does not
      // end the string.
      if (Peek() == '\\' && m_at + 1 < m_text.size()) ++m_at;
      value += Peek();
    }
    Fail("a quoted string without its closing '\"'");
  }

  void SkipSpace() {
    while (!AtEnd() && IsSpace(Peek())) ++m_at;
  }
  void SkipSpaceAndCommas() {
    while (!AtEnd() && (IsSpace(Peek()) || Peek() == ',')) ++m_at;
  }
  bool AtEnd() const { return m_at >= m_text.size(); }
  char Peek() const { return m_text[m_at]; }

  [[noreturn]] void Fail(std::string_view reason) const {
    throw QeltaError("malformed Link header '" + std::string(m_text) + "': " + std::string(reason) + " at character " +
                     std::to_string(m_at + 1));
  }

  std::string_view m_text;
  std::size_t m_at = 0;
};

}  // namespace

std::optional<std::string> NextPageLink(std::string_view header) {
  for (const LinkValue& link : LinkReader(header).ReadAll()) {
    for (const std::string& relation : link.relations) {
      if (relation == "next") return link.uri;
    }
  }
  return std::nullopt;
}

}  // namespace qelta::network
