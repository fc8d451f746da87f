#pragma once

// What a server's answer to one frame means for that frame and for the
// next try: a pure function, so that the sender, the tests and the upload
// command agree.
//
//   2xx                          sent
//   429 Too Many Requests        wait as Retry-After says (seconds or an
//                                HTTP date), else as for a failure
//   other 4xx                    refused: recorded with the server's
//                                reason, never tried again
//   5xx, no answer (refused      try again after a pause that doubles
//   connection, timeout, a       with each failure in a row, from 1 s up
//   dropped connection, TLS)     to 10 minutes
//   anything else (1xx, 3xx)     as a failure: the frame waits

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelta::network {

inline constexpr std::int64_t FirstPauseMs = 1'000;
inline constexpr std::int64_t LongestPauseMs = 600'000;

struct ServerAnswer {
  int status = 0;          // HTTP status; 0 when there was no answer
  std::string reason;      // the body of a refusal, or why there was no answer
  std::string retryAfter;  // the Retry-After header, when given
};

struct AnswerVerdict {
  enum class Kind { Sent, Refused, TryAgain };
  Kind kind = Kind::TryAgain;
  std::int64_t nextTryMs = 0;  // TryAgain: not before this time
  std::string reason;          // Refused and TryAgain: for the user
};

// failuresInARow counts the failures before this answer (0 for the first).
AnswerVerdict JudgeAnswer(const ServerAnswer& answer, int failuresInARow, std::int64_t nowMs);

// The pause after failuresInARow + 1 failures.
std::int64_t PauseAfterFailures(int failuresInARow);

// Retry-After as milliseconds from nowMs: delay-seconds ("120") or an HTTP
// date ("Sun, 06 Nov 1994 08:49:37 GMT"); nothing when it is neither. A
// date in the past gives 0.
std::optional<std::int64_t> RetryAfterMs(std::string_view value, std::int64_t nowMs);

}  // namespace qelta::network
