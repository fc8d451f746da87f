# Shared by run.sh and test.sh: install what is missing, then build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

# direwolf is for the tests: the real TNC that demodulates the test audio;
# python3 and openssl too: the network database's stand-in and its certificates.
PACKAGES=(g++ make cmake libgtest-dev libbenchmark-dev
          qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev qt6-serialport-dev libsqlite3-dev libpq-dev
          direwolf dpkg-dev file python3 openssl)
# The tests' private PostgreSQL cluster; running the program needs no server.
TEST_PACKAGES=(postgresql)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# QELTA_WERROR=ON (test.sh sets it) makes every warning in our code an error;
# a user's build with a newer compiler should not stop at a new warning.
WERROR="${QELTA_WERROR:-OFF}"

build() {
  # Configuring again is quick and keeps the options of this script, whatever
  # an earlier hand-made configure of build/ chose.
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQELTA_BUILD_GUI=ON -DQELTA_BUILD_BENCH=ON \
    -DQELTA_WERROR="$WERROR" >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}
