#pragma once

// Frames that look like beacons but must not be taken, and the framing
// irregularities real TNC logs show. Each near-beacon differs from a good
// beacon in exactly one respect, so a reader that skips that one check
// would take it.

#include <string_view>
#include <vector>

#include "frame_builder.h"

namespace qelta::genlog {

enum class AwkwardKind {
  SsidOne,          // the satellite's call with source SSID 1
  SharedFend,       // the next frame opens on the previous frame's closing FEND
  KissPort1,        // KISS command byte 0x10: data on port 1
  DestinationNotJ,  // addressed to a call that does not begin with J
  BackToBackFends,  // a run of extra FENDs (empty frames) before the next frame
  ShortBeacon,      // fewer than 93 bytes
  DamagedEscape,    // FESC followed by an ordinary byte
  TooLong,          // more than 511 bytes before the closing FEND
};
inline constexpr int AwkwardKindCount = 8;

// Extra FENDs written for one BackToBackFends.
inline constexpr int ExtraFendRun = 3;

// The wire bytes, FENDs included, of a near-beacon kind built from a beacon's
// information field; variant picks among the sizes a kind comes in.
framegen::Bytes AwkwardFrame(AwkwardKind kind, const framegen::InfoField& info, int variant);

// What a TNC prints before it is switched into KISS mode: text and line
// noise, without a FEND.
framegen::Bytes NoiseBeforeFirstFend();

// A beacon whose closing FEND and last bytes the end of the file cut off.
framegen::Bytes CutShortBeacon(const framegen::InfoField& info);

// One frame's wire bytes for each way a frame is judged, in the order of the
// loader's verdicts: a beacon, another station's frame (N0CALL-3, 47 bytes),
// the satellite with SSID 1, KISS port 1, a destination not beginning with J,
// a 31-byte beacon, a damaged escape, a 700-byte frame, and last a beacon the
// end of the log cuts short.
std::vector<framegen::Bytes> FramesOfEachVerdict(const framegen::InfoField& info);

}  // namespace qelta::genlog
