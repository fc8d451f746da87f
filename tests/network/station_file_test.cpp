/*
 * Covers the station's settings from text to use: the file is written and read back, bad lines are
 * reported, and single values are parsed. ReadStationFile accepts a missing file but throws on a
 * line it cannot read, and ForwardingProblem then says in words why a station cannot forward yet.
 */
#include "network/station_file.h"

#include <gtest/gtest.h>

#include "model/error.h"
#include "temp_dir.h"

namespace qelta::network {
namespace {

using testing::TempDir;

TEST(StationFile, WritesAndReadsBackEveryValue) {
  TempDir dir;
  const std::string path = dir.File("QELTA/station.conf");  // the folder is made
  Station station;
  station.callsign = "JA1ZZZ/P";
  station.latitude = -33.87;
  station.longitude = 139.76;
  station.norad = 99999;
  station.servers = {"satnogs", "https://example.org/api/telemetry/"};
  station.forward = true;
  WriteStationFile(path, station);
  const Station read = ReadStationFile(path);
  EXPECT_EQ(read.callsign, station.callsign);
  EXPECT_DOUBLE_EQ(read.latitude, -33.87);
  EXPECT_DOUBLE_EQ(read.longitude, 139.76);
  EXPECT_EQ(read.norad, 99999);
  EXPECT_EQ(read.servers, station.servers);
  EXPECT_TRUE(read.forward);

  // Writing over the same file must clear the old values too: a NORAD number or server left from
  // the first write would show up here.
  station.norad.reset();
  station.servers.clear();
  station.forward = false;
  WriteStationFile(path, station);
  EXPECT_FALSE(ReadStationFile(path).norad.has_value());
  EXPECT_TRUE(ReadStationFile(path).servers.empty());
}

TEST(StationFile, AMissingFileIsAStationWithoutNoradThatCannotForward) {
  TempDir dir;
  const Station station = ReadStationFile(dir.File("none.conf"));
  EXPECT_FALSE(station.norad.has_value());
  // The path is only text for the message, so it need not be the file that was read. The message
  // has to name every place where the number can be set.
  const std::string problem = ForwardingProblem(station, "/x/station.conf");
  EXPECT_NE(problem.find("NORAD"), std::string::npos) << problem;
  EXPECT_NE(problem.find("--norad"), std::string::npos) << problem;
  EXPECT_NE(problem.find("Station..."), std::string::npos) << problem;
  EXPECT_NE(problem.find("/x/station.conf"), std::string::npos) << problem;
}

TEST(StationFile, NamesTheLineThatCannotBeRead) {
  TempDir dir;
  const std::string path = dir.File("station.conf");
  for (const char* bad :
       {"latitude=91", "longitude=east", "norad=12a", "norad=0", "forward=yes", "colour=red", "callsign"}) {
    // The bad line is the fourth because the comment and the empty line count as well, so the
    // number matches what an editor shows.
    testing::WriteFile(path, "# mine\n\ncallsign=JA1ZZZ\n" + std::string(bad) + "\n");
    try {
      ReadStationFile(path);
      ADD_FAILURE() << bad << " was read";
    } catch (const QeltaError& error) {
      EXPECT_EQ(std::string(error.what()), path + ", line 4: cannot read '" + bad + "'");
    }
  }
}

TEST(StationFile, ChecksWhatTheOptionsGive) {
  // The ends of the ranges are allowed, and so is a leading plus sign.
  EXPECT_EQ(ParseLatitude("-90"), -90.0);
  EXPECT_EQ(ParseLongitude("+180.0"), 180.0);
  // 180.01 is the one entry that is a well-formed number and fails by range; the others fail by
  // their form, including exponents, hex and leading spaces that strtod would accept.
  for (const char* bad : {"", "-", ".", "1e2", "0x10", " 1", "nan", "inf", "180.01", "1.2.3"}) {
    EXPECT_FALSE(ParseLongitude(bad).has_value()) << bad;
  }
  EXPECT_EQ(ParseNorad("43803"), 43803);
  for (const char* bad : {"", "0", "-1", "12 3", "1234567890"}) EXPECT_FALSE(ParseNorad(bad).has_value()) << bad;
}

}  // namespace
}  // namespace qelta::network
