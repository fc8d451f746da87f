/*
 * Checks how a server's answer to a sent frame becomes a verdict: sent, refused, or try again at a
 * given time with a reason. A table runs through JudgeAnswer, then RetryAfterMs is tried alone on
 * good and bad header texts, and last the reason text is checked for length and control
 * characters. The current time is passed in, so waits compare exactly.
 */
#include "network/retry_policy.h"

#include <gtest/gtest.h>

namespace qelta::network {
namespace {

using Kind = AnswerVerdict::Kind;

constexpr std::int64_t Now = 1'767'323'045'000;  // 2026-01-02T03:04:05Z

struct AnswerCase {
  const char* what;
  // Status 0 stands for no answer; the second field then holds the error text, which becomes the
  // reason without an "HTTP" prefix.
  ServerAnswer answer;
  // Without a usable Retry-After the pause doubles from 1 s: 0 failures give 1000 ms, 2 give 4000,
  // 3 give 8000, and 40 reach the 600,000 cap.
  int failuresBefore;
  Kind kind;
  std::int64_t waitMs;  // TryAgain
  const char* reason;
};

TEST(RetryPolicy, JudgesEachKindOfAnswer) {
  const AnswerCase cases[] = {
      {"201 created", {201, "", ""}, 3, Kind::Sent, 0, ""},
      {"200 ok", {200, "{}", ""}, 0, Kind::Sent, 0, ""},
      {"400 refuses with the server's words",
       {400, "frame: not hex\n", ""},
       0,
       Kind::Refused,
       0,
       "HTTP 400: frame: not hex"},
      {"403 refuses", {403, "", ""}, 5, Kind::Refused, 0, "HTTP 403"},
      {"500 waits a second first", {500, "oops", ""}, 0, Kind::TryAgain, 1000, "HTTP 500: oops"},
      {"503 after three failures waits 8 s", {503, "", ""}, 3, Kind::TryAgain, 8000, "HTTP 503"},
      {"no answer waits", {0, "Connection refused", ""}, 1, Kind::TryAgain, 2000, "Connection refused"},
      {"the pause stops growing at 10 minutes", {0, "timeout", ""}, 40, Kind::TryAgain, 600'000, "timeout"},
      {"429 with seconds", {429, "", "120"}, 0, Kind::TryAgain, 120'000, "HTTP 429"},
      {"429 with an HTTP date", {429, "", "Fri, 02 Jan 2026 03:05:05 GMT"}, 0, Kind::TryAgain, 60'000, "HTTP 429"},
      {"429 with a date past", {429, "", "Thu, 01 Jan 2026 00:00:00 GMT"}, 0, Kind::TryAgain, 0, "HTTP 429"},
      {"429 without a usable Retry-After waits as a failure", {429, "", "soon"}, 2, Kind::TryAgain, 4000, "HTTP 429"},
      {"a redirect is no refusal: the frame waits", {301, "", ""}, 0, Kind::TryAgain, 1000, "HTTP 301"},
  };
  for (const AnswerCase& c : cases) {
    const AnswerVerdict verdict = JudgeAnswer(c.answer, c.failuresBefore, Now);
    EXPECT_EQ(verdict.kind, c.kind) << c.what;
    // The verdict's time is absolute, hence the subtraction; for other kinds it is not checked.
    if (c.kind == Kind::TryAgain) {
      EXPECT_EQ(verdict.nextTryMs - Now, c.waitMs) << c.what;
    }
    EXPECT_EQ(verdict.reason, c.reason) << c.what;
  }
}

TEST(RetryPolicy, ReadsRetryAfterOnlyInItsTwoForms) {
  EXPECT_EQ(RetryAfterMs(" 0 ", Now), 0);
  EXPECT_EQ(RetryAfterMs("Fri, 02 Jan 2026 03:04:06 GMT", Now), 1000);
  EXPECT_EQ(RetryAfterMs("99999999999", Now), 86'400'000);  // a day at most
  // No value differs from 0, which means at once: JudgeAnswer falls back to the growing pause, as
  // "soon" shows above.
  for (const char* bad : {"", "-5", "1.5", "Fri, 02 Jan 2026 03:04:06 UTC", "Fri, 32 Jan 2026 03:04:06 GMT",
                          "Fri, 02 Foo 2026 03:04:06 GMT", "Friday, 02-Jan-26 03:04:06 GMT"}) {
    EXPECT_FALSE(RetryAfterMs(bad, Now).has_value()) << bad;
  }
}

TEST(RetryPolicy, KeepsLongReasonsOnOneShortLine) {
  const AnswerVerdict verdict = JudgeAnswer({400, "line one\nline two" + std::string(1000, 'x'), ""}, 0, Now);
  EXPECT_EQ(verdict.reason.find('\n'), std::string::npos);
  EXPECT_LT(verdict.reason.size(), 330u);
  EXPECT_EQ(verdict.reason.rfind("HTTP 400: line one line two", 0), 0u);
  // The escape character turns into a space, the trailing control characters vanish, and the HTML
  // tags stay as text.
  const AnswerVerdict escaped = JudgeAnswer({400, "<h1>Bad</h1>\x1b[31mRED\x07\x7f", ""}, 0, Now);
  EXPECT_EQ(escaped.reason, "HTTP 400: <h1>Bad</h1> [31mRED");
}

}  // namespace
}  // namespace qelta::network
