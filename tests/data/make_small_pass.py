#!/usr/bin/env python3
"""Writes small_pass.kss and, worked out independently of the C++ code from
the calibration table, the CSV expected from it (small_pass.expected.csv).

Rounding to two decimals uses the exact binary value of each double, an
exact half going away from zero (Decimal, ROUND_HALF_UP)."""
from decimal import Decimal, ROUND_HALF_UP

FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD


def escape(frame):
    out = bytearray()
    for b in frame:
        out += {FEND: bytes([FESC, TFEND]), FESC: bytes([FESC, TFESC])}.get(b, bytes([b]))
    return bytes(out)


def address(call, ssid, last):
    return bytes(ord(c) << 1 for c in call.ljust(6)) + bytes([0x60 | ssid << 1 | last])


def ui(dest, src, info, port=0x00, ssid=0):
    return bytes([port]) + address(dest, 0, 0) + address(src, ssid, 1) + bytes([0x03, 0xF0]) + info


MIXED = bytes.fromhex(
    "930112340001E2410005000C0000012C0101ABCD08000A1207330C000FFF0001"
    "03E807D00C0C00DB00C00FFF0BB80E1006A408000960080008FC07080834076C"
    "05DC09C40A280A8C0AF00B54")
ZERO = bytes(76)


def channels(info):
    b = lambda p: info[p - 18]
    x = lambda p: 256 * b(p) + b(p + 1)
    v = lambda p: 5 * x(p) / 4096
    q = lambda a2, a1, a0, w: a2 * w ** 2 + a1 * w + a0
    w = v(82)
    return [
        b(18), b(19) & 1, x(20), (16777216 * b(22) + 65536 * b(23) + 256 * b(24) + b(25)) / 2,
        x(26), x(28), x(30), x(32), b(34) & 1, b(35) & 1, x(36),
        q(-0.18936, -39.376, 125.76, v(38)), q(-0.008324, -39.376, 128.75, v(40)),
        q(-0.16644, -38.12, 127.38, v(42)), q(-0.19416, -37.757, 126.93, v(44)),
        q(-0.19718, -37.966, 125.64, v(46)), q(-0.44743, -35.879, 123.57, v(48)),
        *[(5 * x(p) / 4096) * 90.90909 for p in range(50, 62, 2)],
        v(62), v(64),
        q(-0.0018095, 0.88805, -2.2032, v(66)), q(9.7079e-5, 0.888422, -2.2133, v(68)),
        q(-0.0018095, 0.88805, -2.2032, v(70)),
        v(72) - 2.5, v(74) - 2.5, v(76) - 2.5,
        q(0.15797, -39.553, 129.59, v(78)), q(0.18923, -39.27, 128.33, v(80)),
        10.292 * w ** 6 - 173.25 * w ** 5 + 1194.3 * w ** 4 - 4312.6 * w ** 3 + 8600.5 * w ** 2 - 9020.1 * w + 3962.8,
        q(-0.19176, -37.747, 125.06, v(84)), q(-0.81874, -34.744, 122.46, v(86)),
        q(-0.084633, -37.991, 124.25, v(88)), q(-0.38082, -36.125, 121.31, v(90)),
        q(-0.062626, -38.305, 126.89, v(92)),
    ]


def fixed(value):
    return str(Decimal(value).quantize(Decimal("0.01"), ROUND_HALF_UP))


log = b"\x0d\x0anoise"
log += bytes([FEND]) + escape(ui("APRS", "N0CALL", b"!4903.50N/07201.75W-hello")) + bytes([FEND])
log += bytes([FEND]) + escape(ui("JBEACN", "JQ1YGU", MIXED)) + bytes([FEND])
log += escape(ui("JBEACN", "JQ1YGU", ZERO)) + bytes([FEND])  # shares the FEND before it
log += bytes([FEND]) + escape(ui("JBEACN", "JQ1YGU", MIXED, ssid=1)) + bytes([FEND])
log += bytes([FEND]) + escape(ui("JBEACN", "JQ1YGU", MIXED[:40])) + bytes([FEND])
log += bytes([FEND]) + escape(ui("JBEACN", "JQ1YGU", MIXED))  # cut short by the end of the file
open("small_pass.kss", "wb").write(log)

header = "Data Type          ;EEPROM page addr   ;EEPROM ROM addr    ;Satellite Time     ;EPS reset times    ;FMR reset times    ;C&DH reset times   ;CW reset times     ;ROM number #       ;Page address stored;ROM address stored ;Temp Solar Cell 1  ;Temp Solar Cell 2  ;Temp Solar Cell 3 ;Temp Solar Cell 4 ;Temp Solar Cell 5 ;Temp Solar Cell 6 ;Curr Solar Cell 1 ;Curr Solar Cell 2 ;Curr Solar Cell 3 ;Curr Solar Cell 4 ;Curr Solar Cell 5 ;Curr Solar Cell 6 ;Li-Ion Batt Volt  ;Bus Voltage       ;Gyro Sensor X     ;Gyro Sensor Y     ;Gyro Sensor Z     ;Geomagn Sensor X  ;Geomagn Sensor Y  ;Geomagn Sensor Z  ;Temp Li-Ion Batt 1;Temp Li-Ion Batt 2;Temp Gyro Sensor X;Temp Gyro Sensor Y;Temp Gyro Sensor Z;Temp Digitalker   ;Temp Transmitter  ;Temp Receiver     ;"
lines = [header] + ["".join(fixed(v) + ";" for v in channels(info)) for info in (MIXED, ZERO)]
open("small_pass.expected.csv", "wb").write("".join(l + "\r\n" for l in lines).encode("ascii"))
