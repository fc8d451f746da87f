#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks what it holds and
# what it depends on:  scripts/check_package.sh [BUILD_DIR]
set -euo pipefail

BUILD="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

(cd "$BUILD" && cpack -G DEB -B "$OUT" >"$OUT/cpack.log" 2>&1) || { cat "$OUT/cpack.log"; exit 1; }
DEB="$(ls "$OUT"/*.deb)"
echo "package: $(basename "$DEB")"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Every file and link of the package, as "path" or "path -> target".
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' | sort >"$OUT/files"
cat >"$OUT/expected" <<'LIST'
./usr/bin/qelta
./usr/bin/qelta-archive -> ../libexec/qelta/qelta-archive
./usr/bin/qelta-decode -> ../libexec/qelta/qelta-decode
./usr/libexec/qelta/qelta-archive
./usr/libexec/qelta/qelta-archive-upload
./usr/libexec/qelta/libqelta-locale.so
./usr/libexec/qelta/qelta-decode
./usr/libexec/qelta/qelta-decode-live
./usr/share/applications/qelta.desktop
./usr/share/icons/hicolor/256x256/apps/qelta.png
./usr/share/icons/hicolor/48x48/apps/qelta.png
./usr/share/mime/packages/qelta.xml
LIST
sort -o "$OUT/expected" "$OUT/expected"
if ! diff -u "$OUT/expected" "$OUT/files"; then fail "file list differs (- expected, + in the package)"; fi

depends="$(dpkg-deb -f "$DEB" Depends)"
echo "depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libqt6network6 libqt6serialport6 libsqlite3-0; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib"
done
[[ "$(dpkg-deb -f "$DEB" Package)" == qelta ]] || fail "package name is not qelta"
[[ "$(dpkg-deb -f "$DEB" Architecture)" == "$(dpkg --print-architecture)" ]] || fail "architecture differs"

# The desktop entry offers the window for the log type the package declares.
dpkg-deb -x "$DEB" "$OUT/root"
grep -qx 'Exec=qelta %f' "$OUT/root/usr/share/applications/qelta.desktop" || fail "desktop entry does not run qelta %f"
grep -q 'MimeType=application/x-kiss-log;' "$OUT/root/usr/share/applications/qelta.desktop" || fail "desktop entry lacks the log type"
grep -q '<glob pattern="\*.kss"/>' "$OUT/root/usr/share/mime/packages/qelta.xml" || fail "mime type lacks *.kss"
file "$OUT/root/usr/share/icons/hicolor/48x48/apps/qelta.png" | grep -q '48 x 48' || fail "48 pixel icon is not 48 x 48"
file "$OUT/root/usr/share/icons/hicolor/256x256/apps/qelta.png" | grep -q '256 x 256' || fail "256 pixel icon is not 256 x 256"
# The command on the PATH is a link; the program still finds its locale
# module beside itself and writes the locale's decimal comma.
SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cp "$SRC/tests/data/small_pass.kss" "$OUT/pass.kss"
if LC_ALL=de_DE.UTF-8 "$OUT/root/usr/bin/qelta-decode" "$OUT/pass.kss" 2>"$OUT/decode.err"; then
  grep -q 'cannot load' "$OUT/decode.err" && fail "qelta-decode: $(cat "$OUT/decode.err")"
  grep -q '[0-9],[0-9][0-9];' "$OUT/pass.csv" || fail "qelta-decode wrote no decimal comma under de_DE"
else
  fail "qelta-decode from the package failed: $(cat "$OUT/decode.err")"
fi
exit "$failed"
