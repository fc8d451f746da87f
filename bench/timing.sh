# What the benchmark scripts share, sourced by them once they have set ROOT
# (the repository): the build they measure, their work folder, and timing.
# RUNS (default 3) is how many times each measure is taken; TIME_DECIMALS
# (default 6) is how finely seconds are written.

BUILD="${QELTA_BUILD:-$ROOT/build}"
RUNS=${RUNS:-3}

# Stops the script when a program it needs is not built.
require_built() {
  local tool
  for tool in "$@"; do
    [[ -x "$tool" ]] || { echo "missing $tool: build the project first" >&2; exit 2; }
  done
}

# WORK: a fresh folder named after prefix under BENCH_DIR (or TMPDIR, or
# /tmp), removed with everything in it when the script ends, after the
# script's own leave_work if it defines one.
make_work_folder() {
  WORK="$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/$1.XXXXXX")"
  trap 'if declare -F leave_work > /dev/null; then leave_work; fi; rm -rf "$WORK"' EXIT
}

now_ns() { date +%s%N; }
# Whether an arithmetic condition on decimals holds (awk: a fresh Debian lacks bc).
holds() { awk "BEGIN { exit !($1) }"; }

# Seconds taken by the command.
seconds_of() {
  local start end
  start=$(now_ns)
  "$@"
  end=$(now_ns)
  awk "BEGIN { printf \"%.${TIME_DECIMALS:-6}f\", ($end - $start) / 1e9 }"
}

# Best of RUNS; "before" runs untimed ahead of each run (removing output).
best_of() {
  local before="$1" best="" t
  shift
  for ((i = 0; i < RUNS; i++)); do
    eval "$before"
    t=$(seconds_of "$@")
    if [[ -z "$best" ]] || holds "$t < $best"; then best=$t; fi
  done
  echo "$best"
}
