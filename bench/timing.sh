# Timing for the benchmark scripts, sourced by them. They set RUNS; TIME_DECIMALS
# (default 6) is how finely seconds are written.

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
