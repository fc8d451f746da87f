/*
 * Checks ParseTelemetryPage, which turns a JSON answer of the telemetry database into FetchedFrame
 * values. Good input is compared field by field, and bad input by the exact QeltaError text, which
 * names the frame and the field at fault. The tests go through Parse, which converts the string to
 * a QByteArray and supplies a frame limit.
 */
#include "network/fetch/qt/telemetry_json.h"

#include <gtest/gtest.h>

#include <string>

#include "model/error.h"

namespace qelta::network {
namespace {

constexpr std::int64_t Noon = 1'772'366'400'000;  // 2026-03-01T12:00:00Z

// The default limit is well above what the tests hold, except for the one that checks the limit
// and passes its own.
std::vector<FetchedFrame> Parse(const std::string& json, std::size_t maxFrames = 100) {
  return ParseTelemetryPage(QByteArray::fromStdString(json), maxFrames);
}

TEST(TelemetryJson, ReadsFramesTimesAndObserversIgnoringOtherFields) {
  const auto frames = Parse(R"([
    {"frame": "a0B1", "timestamp": "2026-03-01T12:00:00Z", "observer": "N0CALL-JO65", "station_id": 7,
     "decoded": {"x": [1, 2]}, "associated_satellites": []},
    {"frame": "FF", "timestamp": "2026-03-01T21:00:00.250+09:00", "observer": null},
    {"frame": "00", "timestamp": "2026-03-01T12:00:01"},
    {"frame": "01", "timestamp": "2026-03-01T12:00:02.123456Z", "observer": "DL1ABC-JN58"}
  ])");
  ASSERT_EQ(frames.size(), 4u);
  // The hex text carries no KISS command byte, so the parser puts a 0x00 in front: "a0B1" gives
  // three bytes. Upper and lower case digits are both taken.
  EXPECT_EQ(frames[0].frame, (std::vector<std::uint8_t>{0x00, 0xA0, 0xB1}));  // behind KISS port 0
  EXPECT_EQ(frames[0].receivedMs, Noon);
  EXPECT_EQ(frames[0].observer, "N0CALL-JO65");
  // 21:00:00.250 at +09:00 is 12:00:00.250 UTC, hence 250 ms after Noon.
  EXPECT_EQ(frames[1].receivedMs, Noon + 250);  // the offset taken into account
  EXPECT_EQ(frames[1].observer, "");
  EXPECT_EQ(frames[2].receivedMs, Noon + 1000);  // no offset: UTC
  // Digits finer than a millisecond are dropped: 2.123456 s gives 2123 ms.
  EXPECT_EQ(frames[3].receivedMs, Noon + 2123);
  EXPECT_TRUE(Parse("[]").empty());
}

TEST(TelemetryJson, RefusesAnswersOfAnotherShapeSayingWhy) {
  // Frames and bytes are numbered from 1 in these messages. The unterminated array is 53 bytes
  // long and is reported at byte 53, its end. An absent field is called "nothing", and a time
  // before 1970 is refused like a malformed one.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {"<html>Server Error</html>", "the answer is not JSON (illegal value at byte 1)"},
      {R"([{"frame": "00", "timestamp": "2026-03-01T12:00:00Z"})",
       "the answer is not JSON (unterminated array at byte 53)"},
      {" \r\n", "the answer is empty, not JSON"},
      {R"({"results": []})", "the answer is a JSON object, not an array of frames"},
      {R"(["00"])", "frame 1 is a string, not an object"},
      {R"([{"timestamp": "2026-03-01T12:00:00Z"}])", "frame 1: 'frame' is nothing, not a hex string"},
      {R"([{"frame": 12, "timestamp": "2026-03-01T12:00:00Z"}])", "frame 1: 'frame' is a number, not a hex string"},
      {R"([{"frame": "00", "timestamp": "2026-03-01T12:00:00Z"}, {"frame": "0G", "timestamp": "2026-03-01T12:00:00Z"}])",
       "frame 2: 'frame' '0G' is not hexadecimal bytes"},
      {R"([{"frame": "ABC", "timestamp": "2026-03-01T12:00:00Z"}])", "frame 1: 'frame' 'ABC' is not hexadecimal bytes"},
      {R"([{"frame": "", "timestamp": "2026-03-01T12:00:00Z"}])", "frame 1: 'frame' '' is not hexadecimal bytes"},
      {R"([{"frame": "00"}])", "frame 1: 'timestamp' is nothing, not a time"},
      {R"([{"frame": "00", "timestamp": "yesterday"}])", "frame 1: 'timestamp' 'yesterday' is not an ISO 8601 time"},
      {R"([{"frame": "00", "timestamp": "2026-02-30T12:00:00Z"}])",
       "frame 1: 'timestamp' '2026-02-30T12:00:00Z' is not an ISO 8601 time"},
      {R"([{"frame": "00", "timestamp": "1969-12-31T23:59:59Z"}])",
       "frame 1: 'timestamp' '1969-12-31T23:59:59Z' is not an ISO 8601 time"},
      {R"([{"frame": "00", "timestamp": "2026-03-01T12:00:00Z", "observer": 5}])",
       "frame 1: 'observer' is a number, not a station name"},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.json);
      // Does not end the test, so the remaining cases still run after a wrongly accepted one.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const QeltaError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.json;
    }
  }
}

TEST(TelemetryJson, ShowsOnlyTheStartOfALongBadValue) {
  // The value is far longer than the 40 characters the message may quote, which keeps a huge bad
  // answer from filling the error text.
  const std::string hex(5000, 'Z');
  try {
    Parse(R"([{"frame": ")" + hex + R"(", "timestamp": "2026-03-01T12:00:00Z"}])");
    ADD_FAILURE();
  } catch (const QeltaError& error) {
    EXPECT_EQ(std::string(error.what()), "frame 1: 'frame' '" + hex.substr(0, 40) + "...' is not hexadecimal bytes");
  }
}

TEST(TelemetryJson, RefusesMoreFramesThanAPageMayHold) {
  // Builds an array of the given number of identical valid frames, so that only their count can
  // cause a refusal.
  const auto page = [](int frames) {
    std::string json = "[";
    for (int i = 0; i < frames; ++i) {
      json += std::string(i ? "," : "") + R"({"frame": "00", "timestamp": "2026-03-01T12:00:00Z"})";
    }
    return json + "]";
  };
  // A page exactly at the limit is accepted; one frame more refuses the whole page instead of
  // cutting it short.
  EXPECT_EQ(Parse(page(10), 10).size(), 10u);
  try {
    Parse(page(11), 10);
    ADD_FAILURE();
  } catch (const QeltaError& error) {
    // The message gives the full count found, not just that the limit was passed.
    EXPECT_EQ(std::string(error.what()), "the answer holds 11 frames, more than the 10 taken from one page");
  }
}

}  // namespace
}  // namespace qelta::network
