#!/usr/bin/env bash
# qelta-archive against qelta-decode on the same generated log of 1,000,000
# beacons, as ratios measured in one run: adding the log to a new archive,
# adding the same log again, adding a copy of it under another name (every
# beacon a duplicate), and the archive's size per beacon. Then the
# archive's reading side (opening, channel trends) through
# qelta-bench-archive. Builds nothing: run it after the build.
#
#   bench/archive_throughput.sh            # uses build/
#   QELTA_BUILD=/path/to/build RUNS=3 bench/archive_throughput.sh
#   BENCH_DIR=/some/disk bench/archive_throughput.sh   # where the files go
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/timing.sh"
DECODE="$BUILD/qelta-decode"
ARCHIVE="$BUILD/qelta-archive"
GENLOG="$BUILD/qelta-genlog"
TRENDS="$BUILD/qelta-bench-archive"
BEACONS=${BEACONS:-1000000}
TARGET_ADD=10     # adding a log: at most this many times qelta-decode's time
TARGET_AGAIN=3    # adding it again

require_built "$DECODE" "$ARCHIVE" "$GENLOG"
make_work_folder qelta-archive-bench
TIME_DECIMALS=3
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
verdict() { if holds "$1"; then echo "met"; else echo "MISSED"; fi; }

LOG="$WORK/log.kss"
COPY="$WORK/copy.kss"
DB="$WORK/archive.sqlite"
echo "generating a log of $BEACONS beacons in $WORK ..."
"$GENLOG" --beacons "$BEACONS" --others-ratio 1 --seed 1 -o "$LOG"
cp "$LOG" "$COPY"

decode_quietly() { "$DECODE" -o "$WORK/log.csv" "$LOG" > /dev/null; }
add_quietly() { "$ARCHIVE" --db "$DB" add "$1" > /dev/null; }
decode_quietly   # warm-up: the log into the page cache

T_DECODE=$(best_of ":" decode_quietly)
T_ADD=$(best_of "rm -f '$DB' '$DB-wal' '$DB-shm'" add_quietly "$LOG")
T_AGAIN=$(best_of ":" add_quietly "$LOG")
T_COPY=$(best_of "rm -f '$DB' '$DB-wal' '$DB-shm'; add_quietly '$LOG'" add_quietly "$COPY")
SIZE=$(stat -c %s "$DB")
PER_BEACON=$(awk "BEGIN { printf \"%.0f\", $SIZE / $BEACONS }")

echo
printf "%d beacons (best of %d runs; load average %s)\n" "$BEACONS" "$RUNS" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-44s %9s %9s %8s %8s\n" "measure" "seconds" "ratio" "target" "result"
printf "%-44s %9s\n" "qelta-decode" "$T_DECODE"
printf "%-44s %9s %9s %8s %8s\n" "add to a new archive" "$T_ADD" "$(ratio "$T_ADD" "$T_DECODE")" "<= $TARGET_ADD" \
  "$(verdict "$T_ADD <= $TARGET_ADD * $T_DECODE")"
printf "%-44s %9s %9s %8s %8s\n" "add the same log again (already archived)" "$T_AGAIN" "$(ratio "$T_AGAIN" "$T_DECODE")" \
  "<= $TARGET_AGAIN" "$(verdict "$T_AGAIN <= $TARGET_AGAIN * $T_DECODE")"
printf "%-44s %9s %9s %8s %8s\n" "add a copy (every beacon a duplicate)" "$T_COPY" "$(ratio "$T_COPY" "$T_DECODE")" \
  "<= $TARGET_AGAIN" "$(verdict "$T_COPY <= $TARGET_AGAIN * $T_DECODE")"
printf "%-44s %9s\n" "archive bytes per beacon (two receptions each)" "$PER_BEACON"

if [[ -x "$TRENDS" ]]; then
  echo
  echo "opening and channel trends (qelta-bench-archive):"
  "$TRENDS" --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true 2>&1 | grep -E "^(BM_.*_median|Benchmark|-)"
fi
