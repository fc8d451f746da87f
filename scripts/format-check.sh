#!/usr/bin/env bash
# Checks that the sources are formatted as .clang-format says: lists each
# file clang-format would change and exits non-zero when there is any.
#
#   scripts/format-check.sh [FILE...]   (default: every C++ file of the tree)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
cd "$ROOT"

if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format-check: $CLANG_FORMAT not found (apt-get install clang-format)" >&2
  exit 2
fi

if (($# == 0)); then
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
else
  files=("$@")
fi

differ=0
for file in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --dry-run --Werror "$file" 2>/dev/null; then
    echo "$file"
    differ=$((differ + 1))
  fi
done
if ((differ)); then
  echo "format-check: $differ of ${#files[@]} files differ from .clang-format (clang-format -i FILE shows how)" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files as .clang-format says"
