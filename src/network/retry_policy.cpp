/*
 * Turns a server's status, body text and Retry-After header into a verdict and, for a frame that
 * has to wait, the earliest time of its next try. JudgeAnswer picks the case by status; a 429 asks
 * RetryAfterMs first and falls back on PauseAfterFailures, which other failures use directly.
 * RetryAfterMs takes plain digits as seconds and hands other text to ParseHttpDate. No state is
 * kept and no clock is read: the caller passes in the time and the failure count.
 */
#include "network/retry_policy.h"

#include <algorithm>
#include <array>

namespace qelta::network {
namespace {

constexpr std::int64_t MsPerSecond = 1000;
constexpr std::int64_t MsPerDay = 86'400'000;
constexpr std::size_t LongestReason = 300;

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks neither for digits nor for overflow: callers test with AllDigits first and pass nine
// digits at most.
std::int64_t Number(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
  // 245 for November, so 6 November is day 250.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// IMF-fixdate, the form HTTP servers send: "Sun, 06 Nov 1994 08:49:37 GMT".
std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
  constexpr std::array<std::string_view, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The length test comes first: the fixed positions read below rely on it. The weekday's letters
  // are not checked.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") return std::nullopt;
  if (text[7] != ' ' || text[11] != ' ' || text[16] != ' ' || text[19] != ':' || text[22] != ':') return std::nullopt;
  const auto month = std::find(Months.begin(), Months.end(), text.substr(8, 3));
  const std::string_view day = text.substr(5, 2), year = text.substr(12, 4), hour = text.substr(17, 2),
                         minute = text.substr(20, 2), second = text.substr(23, 2);
  if (month == Months.end() || !AllDigits(day) || !AllDigits(year) || !AllDigits(hour) || !AllDigits(minute) ||
      !AllDigits(second)) {
    return std::nullopt;
  }
  // Second 60 is a leap second and counts as the start of the next minute.
  if (Number(day) < 1 || Number(day) > 31 || Number(hour) > 23 || Number(minute) > 59 || Number(second) > 60) {
    return std::nullopt;
  }
  const std::int64_t days =
      DaysFromCivil(Number(year), static_cast<int>(month - Months.begin()) + 1, static_cast<int>(Number(day)));
  return days * MsPerDay + ((Number(hour) * 60 + Number(minute)) * 60 + Number(second)) * MsPerSecond;
}

std::string Shortened(std::string text) {
  // One line, and nothing a terminal would take as a command (an escape
  // sequence in a server's page).
  for (char& c : text) {
    // Where char is signed, UTF-8 bytes would be negative and be blanked as control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > LongestReason) text = text.substr(0, LongestReason) + "...";
  return text;
}

std::string StatusReason(const ServerAnswer& answer) {
  std::string reason = "HTTP " + std::to_string(answer.status);
  const std::string said = Shortened(answer.reason);
  if (!said.empty()) reason += ": " + said;
  return reason;
}

}  // namespace

// 0 gives 1 s, 3 gives 8 s, 9 gives 512 s; 10 would give 1024 s and is cut to 600 s. The loop
// stops at the limit, so a large count cannot overflow.
std::int64_t PauseAfterFailures(int failuresInARow) {
  std::int64_t pause = FirstPauseMs;
  for (int i = 0; i < failuresInARow && pause < LongestPauseMs; ++i) pause *= 2;
  return std::min(pause, LongestPauseMs);
}

std::optional<std::int64_t> RetryAfterMs(std::string_view value, std::int64_t nowMs) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // A day at most: a wrong header must not hold the frames for ever.
  if (AllDigits(value)) return value.size() > 9 ? MsPerDay : std::min(MsPerDay, Number(value) * MsPerSecond);
  const auto at = ParseHttpDate(value);
  if (!at) return std::nullopt;
  // A past date gives 0, which JudgeAnswer still takes as a given wait, not as a missing header.
  return std::max<std::int64_t>(0, *at - nowMs);
}

AnswerVerdict JudgeAnswer(const ServerAnswer& answer, int failuresInARow, std::int64_t nowMs) {
  AnswerVerdict verdict;
  if (answer.status >= 200 && answer.status < 300) {
    verdict.kind = AnswerVerdict::Kind::Sent;
    return verdict;
  }
  // Must stand before the 4xx range, which would refuse the frame for good. The verdict's kind
  // stays at its default, TryAgain.
  if (answer.status == 429) {
    verdict.reason = StatusReason(answer);
    const auto wait = RetryAfterMs(answer.retryAfter, nowMs);
    verdict.nextTryMs = nowMs + (wait ? *wait : PauseAfterFailures(failuresInARow));
    return verdict;
  }
  if (answer.status >= 400 && answer.status < 500) {
    verdict.kind = AnswerVerdict::Kind::Refused;
    verdict.reason = StatusReason(answer);
    return verdict;
  }
  // Status 0 has no code worth showing, so the reason stands alone.
  verdict.reason = answer.status == 0 ? Shortened(answer.reason) : StatusReason(answer);
  verdict.nextTryMs = nowMs + PauseAfterFailures(failuresInARow);
  return verdict;
}

}  // namespace qelta::network
