#pragma once

// Frames as the satellite network's database exports them, one per line:
//
//   YYYY-MM-DD HH:MM:SS|HEXFRAME
//
// the reception time in UTC, then the AX.25 frame in hexadecimal (either
// case), without KISS framing and without its CRC. Each frame is judged as
// a log's frame on KISS port 0 would be.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "ingest/beacon_check.h"

namespace qelta::archive {

struct ExportLine {
  std::int64_t receivedMs = 0;
  std::vector<std::uint8_t> frame;  // the KISS command byte of port 0, then the AX.25 frame
};

// One line (without its line end; a trailing CR is allowed); nothing when
// it is malformed.
std::optional<ExportLine> ParseExportLine(std::string_view line);

// The AX.25 frame in hexadecimal (either case, no separators) behind a
// KISS command byte of port 0; nothing when it is not whole bytes of hex.
// The network's database gives its frames in the same form.
std::optional<std::vector<std::uint8_t>> KissFrameFromHex(std::string_view hex);

// A frame of an export (the KISS command byte of port 0, then the AX.25
// frame) judged as a log's frame would be: a beacon's satellite time
// (channel 3 of its record), or nothing for any other frame, counted in
// notBeacons by reason.
std::optional<double> JudgeExportFrame(std::span<const std::uint8_t> frame,
                                       std::array<std::uint64_t, FrameVerdictCount>& notBeacons);

struct ImportReport {
  AddReport add;
  std::uint64_t lines = 0;                                   // not counting blank ones
  std::array<std::uint64_t, FrameVerdictCount> byVerdict{};  // frames not taken, by reason
  std::vector<std::uint64_t> malformedLines;                 // line numbers, from 1
};

// Archives the beacons of the export at path in one transaction. Throws
// QeltaError naming the file when it cannot be read.
// station, when not empty, names who received the frames.
ImportReport ImportNetworkExport(Archive& archive, const std::string& path, const std::string& station = {});

}  // namespace qelta::archive
