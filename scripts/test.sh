#!/usr/bin/env bash
# Installs what is missing, checks the sources' format, builds, and runs
# every test: the normal build's tests, then the sanitizer build's tests and
# a short fuzzing run. Warnings fail the builds here, the hardening builds'
# too.
export QELTA_WERROR=ON
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}" clang libclang-rt-14-dev clang-format
# The archive's engine table fails, rather than skips, without its server.
export QELTA_REQUIRE_POSTGRES=1
"$ROOT/scripts/format-check.sh"
build
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)")
"$ROOT/scripts/hardening.sh"
