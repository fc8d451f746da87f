#!/bin/sh
# Makes schemaN.sqlite and what that version's own command exported from it.
# usage: make_archive.sh QELTA_ARCHIVE N OUT_FOLDER   (inputs in /tmp/qelta-fixture,
# written by make_inputs.py; the archive keeps their absolute paths)
set -eu
tool=$1 n=$2 out=$3
in=/tmp/qelta-fixture
db=$in/schema$n.sqlite
rm -f "$db" "$db-wal" "$db-shm" "$db-journal"
export LC_ALL=C
{
  "$tool" --db "$db" add "$in/small_pass.kss"
  "$tool" --db "$db" add "$in/second_pass.kss"
  "$tool" --db "$db" import-satnogs "$in/network.txt"
} > "$out/schema$n.made.txt" 2>&1
"$tool" --db "$db" export > "$out/schema$n.export.csv"
"$tool" --db "$db" export --utc > "$out/schema$n.export-utc.csv"
"$tool" --db "$db" stats > "$out/schema$n.stats.txt"
if "$tool" --help | grep -q -- --receptions; then  # the lossless exports, from schema 4 on
  "$tool" --db "$db" export --format values > "$out/schema$n.export-values.csv"
  "$tool" --db "$db" export --receptions > "$out/schema$n.export-receptions.csv"
  "$tool" --db "$db" logs > "$out/schema$n.logs.txt"
fi
for leftover in "$db-wal" "$db-shm" "$db-journal"; do
  if [ -e "$leftover" ]; then echo "left behind: $leftover" >&2; exit 1; fi
done
cp "$db" "$out/schema$n.sqlite"
