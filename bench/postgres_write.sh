#!/usr/bin/env bash
# Writing beacon-shaped rows to PostgreSQL over its Unix socket: starts a
# private cluster (durable settings, as a team's server would run) in a
# temporary folder, runs qelta-bench-postgres on it, and stops it. Builds
# nothing: run it after the build.
#
#   bench/postgres_write.sh                 # uses build/
#   QELTA_BUILD=/path/to/build bench/postgres_write.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/bench/timing.sh"
BENCH="$BUILD/qelta-bench-postgres"
CLUSTER="$ROOT/tests/support/postgres_cluster.sh"
require_built "$BENCH"
make_work_folder qelta-pg-bench
leave_work() { bash "$CLUSTER" stop "$WORK/pg" > /dev/null 2>&1 || true; }
URI="$(QELTA_PG_DURABLE=1 bash "$CLUSTER" start "$WORK/pg" 54330)"
QELTA_BENCH_POSTGRES_URI="$URI" "$BENCH" "$@"
