#!/usr/bin/env bash
# qelta-archive fetch-satnogs reading 100,000 frames from the network
# database's stand-in on 127.0.0.1, page after page, into a new archive:
# the time and frames per second, then a fetch again (nothing newer: one
# empty page). The frames are a generated log's, beacons and other
# stations' frames mixed. Builds nothing: run it after the build
# (qelta-archive and qelta-genlog).
#
#   bench/fetch_throughput.sh                   # pages of 100 frames
#   PAGE_SIZE=25 FRAMES=100000 RUNS=3 bench/fetch_throughput.sh
#   TIMER="/usr/bin/time -f %U+%S -a -o cpu.txt" bench/fetch_throughput.sh  # the command's own CPU
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/timing.sh"
ARCHIVE="$BUILD/qelta-archive"
GENLOG="$BUILD/qelta-genlog"
STANDIN="$ROOT/tests/support/telemetry_standin.py"
PYTHON="$(command -v /usr/bin/python3 || command -v python3)"
FRAMES=${FRAMES:-100000}
PAGE_SIZE=${PAGE_SIZE:-100}
NORAD=99999
export SATNOGS_DB_TOKEN=bench-token-0123456789

require_built "$ARCHIVE" "$GENLOG"
make_work_folder qelta-fetch-bench
# The stand-in serves until its input (descriptor 3) closes.
leave_work() { exec 3>&- 2> /dev/null; }
TIME_DECIMALS=3

echo "generating $FRAMES frames in $WORK ..."
# A log of beacons and other stations' frames (one in five), cut to FRAMES
# frames and written as the database's JSON, a second apart.
"$GENLOG" --beacons "$FRAMES" --others-ratio 0.25 --seed 1 -o "$WORK/log.kss"
"$PYTHON" - "$WORK/log.kss" "$WORK/frames.json" "$FRAMES" <<'PY'
import datetime, json, sys
data = open(sys.argv[1], "rb").read()
limit = int(sys.argv[3])
start = datetime.datetime(2026, 3, 1, tzinfo=datetime.timezone.utc)
frames = []
for raw in data.split(b"\xc0"):
    if len(raw) < 2 or len(frames) == limit:
        continue
    body = raw.replace(b"\xdb\xdc", b"\xc0").replace(b"\xdb\xdd", b"\xdb")
    if body[0] != 0:
        continue  # timestamps and other commands
    moment = start + datetime.timedelta(seconds=len(frames))
    frames.append({"sat_id": "XXXX", "norad_cat_id": 99999, "frame": body[1:].hex().upper(),
                   "observer": "N0CALL-JO65", "timestamp": moment.strftime("%Y-%m-%dT%H:%M:%SZ"),
                   "station_id": 1, "version": "1.0", "observation_id": None})
json.dump(frames, open(sys.argv[2], "w"))
print(len(frames), "frames")
PY

# The stand-in serves until its input closes: this script's end closes it.
mkfifo "$WORK/input"
"$PYTHON" "$STANDIN" --frames "$WORK/frames.json" --norad $NORAD --page-size "$PAGE_SIZE" \
  --token "$SATNOGS_DB_TOKEN" < "$WORK/input" > "$WORK/port" 2> "$WORK/standin.err" &
exec 3> "$WORK/input"
for _ in $(seq 100); do [[ -s "$WORK/port" ]] && break; sleep 0.1; done
URL="http://127.0.0.1:$(head -1 "$WORK/port")"

DB="$WORK/archive.sqlite"
fetch_quietly() { ${TIMER:-} "$ARCHIVE" --db "$DB" fetch-satnogs --norad $NORAD --url "$URL" > "$WORK/line"; }
T_FETCH=$(best_of "rm -f '$DB' '$DB-wal' '$DB-shm'" fetch_quietly)
LINE=$(cat "$WORK/line")
T_AGAIN=$(best_of ":" fetch_quietly)

echo
printf "%d frames in pages of %d (best of %d runs; load average %s)\n" "$FRAMES" "$PAGE_SIZE" "$RUNS" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
echo "$LINE"
printf "%-36s %9s %12s\n" "measure" "seconds" "frames/s"
printf "%-36s %9s %12s\n" "fetch into a new archive" "$T_FETCH" "$(awk "BEGIN { printf \"%.0f\", $FRAMES / $T_FETCH }")"
printf "%-36s %9s\n" "fetch again (nothing newer)" "$T_AGAIN"
