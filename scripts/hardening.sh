#!/usr/bin/env bash
# Hardening checks, beside the normal build and tests:
#   1. the core, the batch command and all tests built with AddressSanitizer
#      and UndefinedBehaviorSanitizer (build-asan/), and their tests run;
#   2. with clang, the tests of the threaded parts (CSV writers, decoding in
#      parts) built with ThreadSanitizer (build-tsan/);
#   3. when clang and libFuzzer's runtime (libclang-rt-14-dev) are installed,
#      fuzz_log built with clang (build-fuzz/) and run on the seed corpus.
# Build folders are reused, so a run with nothing changed only runs the tests
# and the fuzzing. Fails on any test failure, sanitizer report, crash or
# violated invariant.
#
#   QELTA_FUZZ_SECONDS   length of the fuzzing run (default 60; 0 skips it)
#   QELTA_WERROR         ON makes compiler warnings errors (test.sh sets it)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ASAN_BUILD="$ROOT/build-asan"
FUZZ_BUILD="$ROOT/build-fuzz"
JOBS="$(nproc)"
FUZZ_SECONDS="${QELTA_FUZZ_SECONDS:-60}"
WERROR="${QELTA_WERROR:-OFF}"

# A sanitizer report ends the program with a stack that names the line.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="abort_on_error=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# The first configure gives a folder its options; later runs only pass the
# ones a run may change (an existing cache keeps the rest, and reconfiguring
# with the same compiler is quick).
configure() {
  local dir="$1"
  shift
  if [[ -f "$dir/CMakeCache.txt" ]]; then
    cmake -S "$ROOT" -B "$dir" -DQELTA_WERROR="$WERROR" >/dev/null
  else
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELTA_WERROR="$WERROR" "$@"
  fi
}

sanitizer_tests() {
  echo "== sanitizer build and tests ($ASAN_BUILD)"
  configure "$ASAN_BUILD" -DQELTA_SANITIZE=ON -DQELTA_BUILD_GUI=OFF -DQELTA_BUILD_BENCH=OFF
  cmake --build "$ASAN_BUILD" -j"$JOBS"
  (cd "$ASAN_BUILD" && ctest --output-on-failure -j"$JOBS")
}

# The CSV writers, the decoding in parts and the archive's reading of a log
# hand data between threads.
thread_sanitizer_tests() {
  if ! command -v clang++ >/dev/null; then
    echo "== thread sanitizer skipped: needs clang"
    return
  fi
  local dir="$ROOT/build-tsan"
  echo "== thread sanitizer build and tests ($dir)"
  configure "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DQELTA_BUILD_GUI=OFF -DQELTA_BUILD_BENCH=OFF
  cmake --build "$dir" -j"$JOBS" --target export_tests decode_tests archive_tests
  TSAN_OPTIONS="halt_on_error=1" "$dir/tests/export/export_tests" --gtest_brief=1
  TSAN_OPTIONS="halt_on_error=1" "$dir/tests/cli/decode/decode_tests" --gtest_brief=1
  TSAN_OPTIONS="halt_on_error=1" "$dir/tests/archive/archive_tests" --gtest_brief=1 \
    --gtest_filter='LogReadAhead.*:ArchiveAdd.*' 
}

have_libfuzzer() {
  command -v clang++ >/dev/null &&
    dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'
}

# Seeds: the test fixture, small generated passes with the awkward frames a
# reader must reject, and the inputs kept from earlier findings. Remade only
# when one of their sources changes.
make_seeds() {
  local seeds="$FUZZ_BUILD/seeds" genlog="$ASAN_BUILD/qelta-genlog" source fresh=1
  local regressions="$ROOT/tests/data/fuzz-regressions"
  for source in "$genlog" "$ROOT/tests/data/small_pass.kss" "$regressions"; do
    [[ -f "$seeds/.made" && ! "$source" -nt "$seeds/.made" ]] || fresh=0
  done
  if ((fresh)); then return; fi
  rm -rf "$seeds"
  mkdir -p "$seeds"
  cp "$ROOT/tests/data/small_pass.kss" "$seeds/"
  cp "$regressions"/* "$seeds/"
  local beacons seed
  for beacons in 1 2 4 8; do
    for seed in 1 2 3; do
      "$genlog" --beacons "$beacons" --awkward --seed "$seed" -o "$seeds/awkward-$beacons-$seed.kss"
    done
  done
  "$genlog" --beacons 3 --seed 7 -o "$seeds/plain-3-7.kss"
  touch "$seeds/.made"
}

# Every run adds inputs to corpus/; once it is large, keep only those that
# add coverage, so that replaying it does not eat the run.
shrink_corpus() {
  local corpus="$FUZZ_BUILD/corpus" smaller="$FUZZ_BUILD/corpus.merging"
  (($(find "$corpus" -type f | wc -l) > 2000)) || return 0
  rm -rf "$smaller"
  mkdir -p "$smaller"
  "$FUZZ_BUILD/fuzz_log" -merge=1 -max_len=8192 "$smaller" "$corpus" 2>/dev/null
  rm -rf "$corpus"
  mv "$smaller" "$corpus"
}

fuzz_run() {
  if ((FUZZ_SECONDS == 0)); then
    echo "== fuzzing skipped (QELTA_FUZZ_SECONDS=0)"
    return
  fi
  if ! have_libfuzzer; then
    echo "== fuzzing skipped: needs clang and libclang-rt-14-dev"
    return
  fi
  echo "== fuzz_log build ($FUZZ_BUILD) and a ${FUZZ_SECONDS}s run"
  configure "$FUZZ_BUILD" -DCMAKE_CXX_COMPILER=clang++ -DQELTA_FUZZ=ON -DQELTA_SANITIZE=ON -DBUILD_TESTING=OFF \
    -DQELTA_BUILD_GUI=OFF -DQELTA_BUILD_BENCH=OFF
  cmake --build "$FUZZ_BUILD" -j"$JOBS" --target fuzz_log
  make_seeds
  mkdir -p "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/artifacts"
  shrink_corpus
  # New inputs go to corpus/ (the first folder); seeds/ is only read.
  "$FUZZ_BUILD/fuzz_log" -max_total_time="$FUZZ_SECONDS" -max_len=8192 -timeout=10 \
    -dict="$ROOT/fuzz/log.dict" -artifact_prefix="$FUZZ_BUILD/artifacts/" -print_final_stats=1 \
    "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/seeds"
}

sanitizer_tests
thread_sanitizer_tests
fuzz_run
echo "== hardening checks passed"
