#!/usr/bin/env python3
"""Writes the inputs the fixture archives were made from into one folder
(default /tmp/qelta-fixture; the archives keep absolute paths, so use that
one to make them again):

  small_pass.kss    a copy of tests/data/small_pass.kss: beacons MIXED and
                    ZERO, no reception times
  second_pass.kss   dated by timestamp frames: MIXED at 10:15:30.250, NEW_A
                    at 10:15:40.500, MIXED again at 10:15:50.750, then ZERO
                    undated (MIXED and ZERO shared with small_pass.kss)
  network.txt       a network export: MIXED at 09:58:12, earlier than every
                    other reception of it, and NEW_B at 10:20:05

All on 2026-03-01 UTC. Each file's modification time is set to
2026-03-01 12:00:00 UTC, since an archive records it beside the path."""
import os
import shutil
import sys
from datetime import datetime, timezone

FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD
HERE = os.path.dirname(os.path.abspath(__file__))
SMALL_PASS = os.path.join(HERE, "..", "small_pass.kss")


def escape(frame):
    out = bytearray()
    for b in frame:
        out += {FEND: bytes([FESC, TFEND]), FESC: bytes([FESC, TFESC])}.get(b, bytes([b]))
    return bytes(out)


def unescape(data):
    return data.replace(bytes([FESC, TFEND]), bytes([FEND])).replace(bytes([FESC, TFESC]), bytes([FESC]))


def ms(text):
    return int(datetime.fromisoformat(text).replace(tzinfo=timezone.utc).timestamp() * 1000)


def timestamp(when):
    return bytes([FEND]) + escape(bytes([0x09]) + ms(when).to_bytes(8, "big")) + bytes([FEND])


def framed(frame):
    return bytes([FEND]) + escape(frame) + bytes([FEND])


def beacons_of(log):
    """The complete beacon frames (KISS port byte first) of JQ1YGU-0 in a log, in order."""
    source = bytes(ord(c) << 1 for c in "JQ1YGU") + bytes([0x61])
    pieces = log.split(bytes([FEND]))[1:-1]  # the last piece is cut short by the end of the file
    frames = [unescape(p) for p in pieces]
    return [f for f in frames if len(f) == 1 + 14 + 2 + 76 and f[8:15] == source]


def varied(frame, sat_time_count, battery):
    """frame with another satellite time counter (positions 22 to 25) and Li-Ion
    battery reading (62, 63); position 18 is the first telemetry byte, which
    follows the KISS port byte and 16 bytes of AX.25 header."""
    out = bytearray(frame)
    out[22 - 1 : 26 - 1] = sat_time_count.to_bytes(4, "big")
    out[62 - 1 : 64 - 1] = battery.to_bytes(2, "big")
    return bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/tmp/qelta-fixture"
    os.makedirs(folder, exist_ok=True)
    small = open(SMALL_PASS, "rb").read()
    mixed, zero = beacons_of(small)
    new_a = varied(mixed, 0x0001E25F, 0x0B00)
    new_b = varied(mixed, 0x0001E46B, 0x0A80)

    second = timestamp("2026-03-01T10:15:30.250") + framed(mixed)
    second += timestamp("2026-03-01T10:15:40.500") + framed(new_a)
    second += timestamp("2026-03-01T10:15:50.750") + framed(mixed)
    second += framed(zero)
    network = "".join(f"{when}|{frame[1:].hex().upper()}\n"
                      for when, frame in (("2026-03-01 09:58:12", mixed), ("2026-03-01 10:20:05", new_b)))

    shutil.copyfile(SMALL_PASS, os.path.join(folder, "small_pass.kss"))
    open(os.path.join(folder, "second_pass.kss"), "wb").write(second)
    open(os.path.join(folder, "network.txt"), "w", newline="").write(network)
    mtime = ms("2026-03-01T12:00:00") / 1000
    for name in ("small_pass.kss", "second_pass.kss", "network.txt"):
        os.utime(os.path.join(folder, name), (mtime, mtime))


if __name__ == "__main__":
    main()
