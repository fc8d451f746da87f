/*
 * Folds each byte in by xor, then multiplies; the unsigned product wraps modulo 2^64, and empty
 * input returns Offset.
 */
#include "network/fetch/fetched_page.h"

namespace qelta::network {

std::uint64_t AnswerDigest(std::string_view bytes) {
  constexpr std::uint64_t Offset = 14'695'981'039'346'656'037ULL, Prime = 1'099'511'628'211ULL;
  std::uint64_t digest = Offset;
  for (const char c : bytes) digest = (digest ^ static_cast<std::uint8_t>(c)) * Prime;
  return digest;
}

}  // namespace qelta::network
