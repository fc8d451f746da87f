#!/usr/bin/env bash
# clang-tidy over src/ with .clang-tidy's checks (naming, likely faults),
# on the compile database of a clang build folder (build-tidy/, configured
# here; nothing needs to be built). Prints the findings; exits non-zero when
# there are any.
#
#   scripts/tidy.sh [REGEX]   only the files of src/ whose path matches REGEX
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-tidy"
JOBS="${JOBS:-2}"
FILTER="${1:-.}"

for tool in clang++ clang-tidy run-clang-tidy; do
  command -v "$tool" >/dev/null || { echo "tidy: $tool not found (apt-get install clang clang-tidy)" >&2; exit 2; }
done

# clang's own compile commands: a g++ build's options (-Wno-restrict, LTO
# flags) would only add noise about unknown options.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DQELTA_BUILD_GUI=ON -DQELTA_BUILD_TESTS=OFF -DQELTA_BUILD_BENCH=OFF >/dev/null

mapfile -t files < <(cd "$ROOT" && git ls-files -- 'src/*.cpp' | grep -E -- "$FILTER" | sed "s|^|$ROOT/|")
((${#files[@]})) || { echo "tidy: no file of src/ matches '$FILTER'" >&2; exit 2; }

log="$BUILD/tidy.log"
run-clang-tidy -quiet -j "$JOBS" -p "$BUILD" "${files[@]}" >"$log" 2>&1 || true
# One line per finding, each once (a header's finding comes with every
# file that includes it).
findings="$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u || true)"
if [[ -n "$findings" ]]; then
  echo "$findings"
  echo "tidy: $(wc -l <<<"$findings") findings in ${#files[@]} files (whole output: $log)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files, no findings"
