#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: its data and its Unix socket in
# one folder, no TCP port, trust authentication for the superuser "qelta",
# and an empty database "qelta_test".
#
#   postgres_cluster.sh start DIR [PORT]   # wipes whatever a killed run left in DIR
#   postgres_cluster.sh stop DIR
#
# Connect with postgresql:///qelta_test?host=DIR&port=PORT&user=qelta.
# The server refuses to run as root: as root it runs as the unprivileged
# "postgres" user, as anyone else as that user. When "postgres" cannot reach
# DIR (a build folder inside a private home), the cluster lives in a folder of
# its own under the temporary folder and DIR is a link to it.
#
#   QELTA_PG_BIN      the server's programs (default: the newest under
#                     /usr/lib/postgresql)
#   QELTA_PG_DURABLE  1 keeps fsync on (for timings); the tests run without it
set -euo pipefail

usage() {
  echo "usage: $0 start DIR [PORT] | stop DIR" >&2
  exit 2
}

(($# >= 2)) || usage
ACTION="$1"
DIR="$2"
PORT="${3:-54329}"
USER_NAME=qelta
DATABASE=qelta_test

server_bin() {
  if [[ -n "${QELTA_PG_BIN:-}" ]]; then
    echo "$QELTA_PG_BIN"
    return
  fi
  local bin
  bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  [[ -x "$bin/initdb" ]] || {
    echo "no PostgreSQL server found under /usr/lib/postgresql (install postgresql)" >&2
    exit 1
  }
  echo "$bin"
}

# Runs a server program as the user that owns the cluster.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Stops a server that still runs in DIR (a killed run's) and removes DIR and,
# when DIR is a link, the folder it points to.
wipe() {
  local target
  target="$(readlink -f "$DIR" || true)"
  if [[ -n "$target" && -f "$target/data/postmaster.pid" ]]; then
    as_owner "$BIN/pg_ctl" -D "$target/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  if [[ -L "$DIR" ]]; then
    rm -f "$DIR"
    [[ -n "$target" && "$target" == "${TMPDIR:-/tmp}"/qelta-pg.* ]] && rm -rf "$target"
  else
    rm -rf "$DIR"
  fi
}

# Makes DIR for the cluster, owned by the user that runs the server.
make_folder() {
  mkdir -p "$DIR"
  [[ $(id -u) -eq 0 ]] || return 0
  chown postgres: "$DIR"
  if ! runuser -u postgres -- test -w "$DIR" -a -x "$DIR"; then
    rmdir "$DIR"
    local own
    own="$(mktemp -d "${TMPDIR:-/tmp}/qelta-pg.XXXXXX")"
    chown postgres: "$own"
    ln -s "$own" "$DIR"
  fi
}

start() {
  wipe
  make_folder
  # The server's own paths: "postgres" may not pass through DIR's parents.
  local home
  home="$(readlink -f "$DIR")"
  local fast=(-c fsync=off -c synchronous_commit=off -c full_page_writes=off)
  [[ "${QELTA_PG_DURABLE:-0}" == 1 ]] && fast=()
  as_owner "$BIN/initdb" -D "$home/data" -A trust -U "$USER_NAME" --no-sync -E UTF8 --locale=C >"$DIR/initdb.log" 2>&1 || {
    cat "$DIR/initdb.log" >&2
    exit 1
  }
  as_owner "$BIN/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 60 \
    -o "-k $home -c listen_addresses= -p $PORT ${fast[*]}" start >/dev/null || {
    cat "$home/server.log" >&2
    exit 1
  }
  as_owner "$BIN/createdb" -h "$home" -p "$PORT" -U "$USER_NAME" "$DATABASE"
  echo "postgresql:///$DATABASE?host=$DIR&port=$PORT&user=$USER_NAME"
}

stop() {
  local home
  home="$(readlink -f "$DIR" || true)"
  if [[ -n "$home" && -f "$home/data/postmaster.pid" ]]; then
    as_owner "$BIN/pg_ctl" -D "$home/data" -m fast -w -t 60 stop >/dev/null
  fi
  wipe
}

BIN="$(server_bin)"
case "$ACTION" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
