#!/usr/bin/env bash
# End-to-end speed and memory of qelta-decode on generated logs, against the
# raw I/O floor measured in the same run: reading the log from the page cache
# plus writing a file of the CSV's size. Builds nothing: run it after the
# build, from anywhere.
#
#   bench/decode_throughput.sh            # uses build/
#   QELTA_BUILD=/path/to/build bench/decode_throughput.sh
#   BENCH_DIR=/some/disk bench/decode_throughput.sh   # where the logs go
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/timing.sh"
DECODE="$BUILD/qelta-decode"
GENLOG="$BUILD/qelta-genlog"
TARGET_RATE=1000000   # beacons per second, end to end
TARGET_RATIO=3        # at most this many times the I/O floor

require_built "$DECODE" "$GENLOG"

if [[ ! -x /usr/bin/time ]]; then
  echo "installing the time package for /usr/bin/time"
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends time
fi

make_work_folder qelta-bench

# Arithmetic on decimals without bc, which a fresh Debian lacks: calc EXPR.
calc() { awk "BEGIN { printf \"%.6g\", $1 }"; }

decode_quietly() { "$DECODE" "$1" > /dev/null; }
read_log() { cat "$1" > /dev/null; }
write_zeros() { dd if=/dev/zero of="$1" bs=1M count="$2" status=none; }
max_rss_kb() {
  /usr/bin/time -v "$DECODE" "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}
mb() { awk "BEGIN { printf \"%.1f\", $1 / 1e6 }"; }

echo "generating logs in $WORK ..."
"$GENLOG" --beacons 100000 --others-ratio 1 --seed 1 -o "$WORK/log100k.kss"
"$GENLOG" --beacons 1000000 --others-ratio 1 --seed 1 -o "$WORK/log1m.kss"

LOG="$WORK/log1m.kss"
CSV="$WORK/log1m.csv"
decode_quietly "$LOG"                        # warm-up: log into the page cache
read_log "$LOG"
LOG_BYTES=$(stat -c %s "$LOG")
CSV_BYTES=$(stat -c %s "$CSV")
CSV_MIB=$(((CSV_BYTES + 1048575) / 1048576))
BEACONS=$(($(wc -l < "$CSV") - 1))

T_DECODE=$(best_of "rm -f '$CSV'" decode_quietly "$LOG")
T_READ=$(best_of ":" read_log "$LOG")
T_WRITE=$(best_of "rm -f '$WORK/zeros'" write_zeros "$WORK/zeros" "$CSV_MIB")
T_FLOOR=$(calc "$T_READ + $T_WRITE")
RATE=$(awk "BEGIN { printf \"%d\", $BEACONS / $T_DECODE }")
RATIO=$(awk "BEGIN { printf \"%.2f\", $T_DECODE / $T_FLOOR }")

RSS_100K=$(max_rss_kb "$WORK/log100k.kss")
RSS_1M=$(max_rss_kb "$LOG")
RSS_GROWTH=$(awk "BEGIN { printf \"%.2f\", $RSS_1M / $RSS_100K }")

verdict() { if holds "$1"; then echo "met"; else echo "MISSED"; fi; }

echo
printf "qelta-decode, %d beacons: log %s MB, CSV %s MB (best of %d runs)\n" \
  "$BEACONS" "$(mb "$LOG_BYTES")" "$(mb "$CSV_BYTES")" "$RUNS"
printf "%-34s %14s %16s %8s\n" "measure" "value" "target" "result"
printf "%-34s %14s %16s %8s\n" "read log from page cache (s)" "$T_READ" "" ""
printf "%-34s %14s %16s %8s\n" "write ${CSV_MIB} MiB of zeros (s)" "$T_WRITE" "" ""
printf "%-34s %14s %16s %8s\n" "I/O floor (s)" "$T_FLOOR" "" ""
printf "%-34s %14s %16s %8s\n" "qelta-decode (s)" "$T_DECODE" "" ""
printf "%-34s %14s %16s %8s\n" "beacons per second" "$RATE" ">= $TARGET_RATE" "$(verdict "$RATE >= $TARGET_RATE")"
printf "%-34s %14s %16s %8s\n" "time / I/O floor" "$RATIO" "<= $TARGET_RATIO" "$(verdict "$RATIO <= $TARGET_RATIO")"
printf "%-34s %14s %16s %8s\n" "max resident, 100k beacons (KB)" "$RSS_100K" "" ""
printf "%-34s %14s %16s %8s\n" "max resident, 1M beacons (KB)" "$RSS_1M" "" ""
printf "%-34s %14s %16s %8s\n" "growth 100k -> 1M" "$RSS_GROWTH" "flat (<= 1.2)" "$(verdict "$RSS_GROWTH <= 1.2")"
