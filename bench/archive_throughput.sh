#!/usr/bin/env bash
# qelta-archive against qelta-decode on the same generated log of 1,000,000
# beacons, as ratios measured in one run: adding the log to a new archive,
# adding the same log again, adding a copy of it under another name (every
# beacon a duplicate), and the archive's size per beacon (two receptions
# each). Side by side: the SQLite file, a PostgreSQL server over its Unix
# socket (a private durable cluster started in the work folder), and, when
# given, another build's qelta-archive on a file. Then the archive's
# reading side (opening, channel trends) through qelta-bench-archive.
# Builds nothing: run it after the build.
#
#   bench/archive_throughput.sh            # uses build/
#   QELTA_BUILD=/path/to/build RUNS=3 bench/archive_throughput.sh
#   BENCH_DIR=/some/disk bench/archive_throughput.sh   # where the files go
#   POSTGRES=0 bench/archive_throughput.sh # the file only
#   COMPARE=/other/build/qelta-archive bench/archive_throughput.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/timing.sh"
DECODE="$BUILD/qelta-decode"
ARCHIVE="$BUILD/qelta-archive"
GENLOG="$BUILD/qelta-genlog"
TRENDS="$BUILD/qelta-bench-archive"
CLUSTER="$ROOT/tests/support/postgres_cluster.sh"
BEACONS=${BEACONS:-1000000}
POSTGRES=${POSTGRES:-1}
COMPARE=${COMPARE:-}
TARGET_ADD=10          # adding a log to a file: at most this many times qelta-decode's time
TARGET_ADD_SERVER=20   # to a PostgreSQL server
TARGET_AGAIN=3         # adding it again

require_built "$DECODE" "$ARCHIVE" "$GENLOG" ${COMPARE:+"$COMPARE"}
make_work_folder qelta-archive-bench
leave_work() { [[ "$POSTGRES" != 1 ]] || bash "$CLUSTER" stop "$WORK/pg" > /dev/null 2>&1 || true; }
TIME_DECIMALS=3
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
verdict() { if holds "$1"; then echo "met"; else echo "MISSED"; fi; }

LOG="$WORK/log.kss"
COPY="$WORK/copy.kss"
echo "generating a log of $BEACONS beacons in $WORK ..."
"$GENLOG" --beacons "$BEACONS" --others-ratio 1 --seed 1 -o "$LOG"
cp "$LOG" "$COPY"

decode_quietly() { "$DECODE" -o "$WORK/log.csv" "$LOG" > /dev/null; }
decode_quietly   # warm-up: the log into the page cache
T_DECODE=$(best_of ":" decode_quietly)

printf "\n%d beacons (best of %d runs; load average %s)\n" "$BEACONS" "$RUNS" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-44s %9s %9s %8s %8s\n" "measure" "seconds" "ratio" "target" "result"
printf "%-44s %9s\n" "qelta-decode" "$T_DECODE"

# Adds to one archive, as rows of the table: $1 names the archive, $2 is
# its qelta-archive, $3 its --db, $4 empties it, $5 prints its size in
# bytes, $6 the target of a first add.
ARCHIVE_PROGRAM=""
ARCHIVE_DB=""
add_quietly() { "$ARCHIVE_PROGRAM" --db "$ARCHIVE_DB" add "$1" > /dev/null; }
measure() {
  local name="$1" empty="$4" size="$5" target="$6" t_add t_again t_copy
  ARCHIVE_PROGRAM="$2"
  ARCHIVE_DB="$3"
  t_add=$(best_of "$empty" add_quietly "$LOG")
  t_again=$(best_of ":" add_quietly "$LOG")
  t_copy=$(best_of "$empty; add_quietly '$LOG'" add_quietly "$COPY")
  row "$name: add to a new archive" "$t_add" "$target"
  row "$name: add the same log again" "$t_again" "$TARGET_AGAIN"
  row "$name: add a copy (every beacon known)" "$t_copy" "$TARGET_AGAIN"
  printf "%-44s %9s\n" "$name: bytes per beacon, two receptions" "$(awk "BEGIN { printf \"%.0f\", $($size) / $BEACONS }")"
}
row() {
  printf "%-44s %9s %9s %8s %8s\n" "$1" "$2" "$(ratio "$2" "$T_DECODE")" "<= $3" "$(verdict "$2 <= $3 * $T_DECODE")"
}

DB="$WORK/archive.sqlite"
file_size() { stat -c %s "$DB"; }
measure "SQLite" "$ARCHIVE" "$DB" "rm -f '$DB' '$DB-wal' '$DB-shm'" file_size "$TARGET_ADD"

if [[ -n "$COMPARE" ]]; then
  OLD="$WORK/compared.sqlite"
  old_size() { stat -c %s "$OLD"; }
  measure "compared" "$COMPARE" "$OLD" "rm -f '$OLD' '$OLD-wal' '$OLD-shm'" old_size "$TARGET_ADD"
fi

if [[ "$POSTGRES" == 1 ]]; then
  URI="$(QELTA_PG_DURABLE=1 bash "$CLUSTER" start "$WORK/pg" 54331)"
  server_size() {
    psql "$URI" -Atqc "SELECT sum(pg_total_relation_size(c.oid)) FROM pg_class c
                       JOIN pg_namespace n ON n.oid = c.relnamespace
                       WHERE n.nspname = 'public' AND c.relkind = 'r'"
  }
  measure "PostgreSQL" "$ARCHIVE" "$URI" "psql '$URI' -qc 'DROP SCHEMA public CASCADE; CREATE SCHEMA public' 2>/dev/null" \
    server_size "$TARGET_ADD_SERVER"
fi

if [[ -x "$TRENDS" ]]; then
  echo
  echo "opening and channel trends (qelta-bench-archive):"
  "$TRENDS" --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true 2>&1 | grep -E "^(BM_.*_median|Benchmark|-)"
fi
