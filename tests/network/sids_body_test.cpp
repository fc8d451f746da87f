/*
 * Pins down the exact text posted for a received frame, and which server addresses may take it. A
 * Station and a frame with its time go through SidsBody, and the result is compared whole, so a
 * change in field order, rounding or escaping shows up. SidsBodies, built once per station and
 * asked for one body after another, must give the same text as SidsBody. The last tests cover the
 * version field and the two address helpers, ServerUrl and IsServerUrl.
 */
#include "network/sids_body.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qelta::network {
namespace {

struct BodyCase {
  const char* what;
  std::vector<std::uint8_t> frame;
  // Milliseconds since the Unix epoch, written out in UTC. 1262303999999 is the last millisecond
  // of 2009, so rounding to seconds would land in the next year.
  std::int64_t receivedMs;
  // Escaped byte by byte: a space turns into +, so a real + has to become %2B, and the two UTF-8
  // bytes C3 84 become %C3%84.
  const char* callsign;
  // Latitude comes first here, but the body lists longitude first. 0.03125 is exact in binary, so
  // four decimals is a true tie, and it must give 0.0313, not 0.0312.
  double latitude, longitude;
  const char* expected;  // without the version field
};

// Field by field: the order the database lists them in, hemispheres
// instead of signs, four decimals, the frame in upper-case hex, the time in
// milliseconds, every value form-encoded.
TEST(SidsBody, IsTheExactFormBodyForEachFrameAndStation) {
  const BodyCase cases[] = {
      {"north-east, lower-case hex digits come out upper-case",
       {0x94, 0xA2, 0x62, 0xb2, 0x8e, 0xaa, 0x60, 0x03, 0xF0, 0x00, 0x0a},
       1767323045678,
       "JA1ZZZ",
       35.68,
       139.76,
       "noradID=12345&source=JA1ZZZ&timestamp=2026-01-02T03%3A04%3A05.678Z&frame=94A262B28EAA6003F0000A"
       "&locator=longLat&longitude=139.7600E&latitude=35.6800N"},
      {"south-west, small values keep their leading zero",
       {0x00},
       1262303999999,
       "VK2ZZZ-1",
       -33.87,
       -0.13,
       "noradID=12345&source=VK2ZZZ-1&timestamp=2009-12-31T23%3A59%3A59.999Z&frame=00"
       "&locator=longLat&longitude=0.1300W&latitude=33.8700S"},
      {"the first millisecond; zero is north and east, also a negative one",
       {0xC0, 0xDB},
       0,
       "N0CALL",
       -0.00001,
       0.0,
       "noradID=12345&source=N0CALL&timestamp=1970-01-01T00%3A00%3A00.000Z&frame=C0DB"
       "&locator=longLat&longitude=0.0000E&latitude=0.0000N"},
      {"the ends of the ranges; an exact half rounds away from zero",
       {0xFF},
       1767323045000,
       "JA1ZZZ",
       -90,
       180.03125 - 0.03125,
       "noradID=12345&source=JA1ZZZ&timestamp=2026-01-02T03%3A04%3A05.000Z&frame=FF"
       "&locator=longLat&longitude=180.0000E&latitude=90.0000S"},
      {"halves",
       {0x01},
       1767323045678,
       "JA1ZZZ",
       0.03125,
       -0.03125,
       "noradID=12345&source=JA1ZZZ&timestamp=2026-01-02T03%3A04%3A05.678Z&frame=01"
       "&locator=longLat&longitude=0.0313W&latitude=0.0313N"},
      {"a callsign with characters the form must escape",
       {0x01},
       1767323045678,
       "JA1ZZZ/P a&b=c%+\xC3\x84~",
       1,
       2,
       "noradID=12345&source=JA1ZZZ%2FP+a%26b%3Dc%25%2B%C3%84%7E&timestamp=2026-01-02T03%3A04%3A05.678Z&frame=01"
       "&locator=longLat&longitude=2.0000E&latitude=1.0000N"},
  };
  for (const BodyCase& c : cases) {
    Station station;
    station.callsign = c.callsign;
    station.latitude = c.latitude;
    station.longitude = c.longitude;
    station.norad = 12345;
    // The version is the last field and is taken from the program, so the table stays valid when
    // the version changes.
    const std::string expected = std::string(c.expected) + "&version=" + FormEscape(QeltaVersion());
    EXPECT_EQ(SidsBody(c.frame, c.receivedMs, station), expected) << c.what;
  }
}

// The forwarder writes a station's fields once and each frame's into
// them: nothing of one frame stays in the next one's body.
TEST(SidsBody, OneStationsBodiesMatchEachFramesOwn) {
  Station station;
  station.callsign = "JA1 ZZZ";
  station.latitude = -33.87;
  station.longitude = 139.76;
  station.norad = 12345;
  const SidsBodies bodies(station);
  // The lengths go 4, 0, 1, 5 bytes, so a body both shrinks and grows after another and leftover
  // hex digits would show.
  const std::vector<std::uint8_t> frames[] = {{0x94, 0xA2, 0x62, 0xB2}, {}, {0x00}, {0xC0, 0xDB, 0xFF, 0x01, 0x02}};
  std::int64_t ms = 1767323045678;
  for (const auto& frame : frames) {
    EXPECT_EQ(bodies.Body(frame, ms), SidsBody(frame, ms, station));
    // Changes seconds and milliseconds together: 05.678 becomes 06.677.
    ms += 999;
  }
  // The loop shows only that the two ways agree; this compares with literal text, after stepping
  // back to an earlier time.
  EXPECT_EQ(bodies.Body(frames[0], 0),
            "noradID=12345&source=JA1+ZZZ&timestamp=1970-01-01T00%3A00%3A00.000Z&frame=94A262B2"
            "&locator=longLat&longitude=139.7600E&latitude=33.8700S&version=" +
                FormEscape(QeltaVersion()));
}

TEST(SidsBody, CarriesTheProgramsVersion) {
  EXPECT_FALSE(QeltaVersion().empty());
  EXPECT_EQ(FormEscape(QeltaVersion()), QeltaVersion());  // nothing to escape in "1.1"
}

TEST(SidsBody, NamesTheNetworksDatabaseForShort) {
  EXPECT_EQ(ServerUrl("satnogs"), "https://db.satnogs.org/api/telemetry/");
  EXPECT_EQ(ServerUrl("http://127.0.0.1:8080/x"), "http://127.0.0.1:8080/x");
  // Only the scheme is lower-cased; host and path keep their case.
  EXPECT_EQ(ServerUrl("HTTPS://Db.Example/API/"), "https://Db.Example/API/");  // one server, one scheme
}

// A server to post to has a scheme of HTTP and a host.
TEST(SidsBody, AServerUrlHasAnHttpSchemeAndAHost) {
  // A port alone is no host, and the short name satnogs is not a URL until ServerUrl has expanded
  // it.
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8080/api/", true},
      {"HTTPS://db.example/", true},
      {"https://h", true},
      {"http://", false},
      {"https:///api/", false},
      {"http://:80/", false},
      {"ftp://x", false},
      {"http:/x", false},
      {"", false},
      {"satnogs", false},
  };
  for (const auto& [url, server] : cases) EXPECT_EQ(IsServerUrl(url), server) << url;
}

}  // namespace
}  // namespace qelta::network
