#include "network/fetch/fetched_page.h"

#include "ingest/beacon_check.h"

namespace qelta::network {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> KissFrameFromHex(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> frame;
  frame.reserve(1 + hex.size() / 2);
  frame.push_back(KissDataPort0);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    frame.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return frame;
}

std::uint64_t AnswerDigest(std::string_view bytes) {
  constexpr std::uint64_t Offset = 14'695'981'039'346'656'037ULL, Prime = 1'099'511'628'211ULL;
  std::uint64_t digest = Offset;
  for (const char c : bytes) digest = (digest ^ static_cast<std::uint8_t>(c)) * Prime;
  return digest;
}

}  // namespace qelta::network
