#!/usr/bin/env bash
# The uxexport job on a large table: a table of N records (default 1,000,000,
# about 69 MB) exported as CSV through fmtdelimited by uxexport, against a
# plain C program doing the same job (plain_export.c, built 32-bit like the
# plug-ins), each run `repeats` times (default 5): CPU time (user + system)
# and peak resident memory of each run, and that both wrote the same bytes.
#   bench/uxexport/run.sh [records] [repeats]
# BUILD_DIR overrides the plug-in build directory (default build/plugins-default).
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${BUILD_DIR:-build/plugins-default}"
if [ -z "${BUILD_DIR:-}" ]; then
  (cd plugins && cmake --preset default >/dev/null)
fi
cmake --build "$build" --target uxexport fmtdelimited destfile -j2 >/dev/null
mode=$(cat "$build/ux-run-mode.txt" 2>/dev/null || echo natively)
run32=()
[ "$mode" = natively ] || run32=(qemu-i386 -L /)
records="${1:-1000000}"
repeats="${2:-5}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/uxexport/gen_table.py "$records" "$work/table.csv"
gcc -m32 -O2 -o "$work/plain_export" bench/uxexport/plain_export.c -lm
echo "32-bit programs run $mode; $records records, $(stat -c %s "$work/table.csv") bytes"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$repeats"); do
  /usr/bin/time -f "uxexport      cpu %U+%S s  peak %M KB" "${run32[@]}" "$build/host/uxexport" \
    --data "$work/table.csv" --format fmtdelimited --same-numbers --same-dates \
    --output "$work/ux.csv" >/dev/null
  /usr/bin/time -f "plain_export  cpu %U+%S s  peak %M KB" "${run32[@]}" "$work/plain_export" \
    "$work/table.csv" "$work/c.csv"
done 2>&1 | awk '{ print } /cpu/ { split($3, t, "+"); cpu[$1] = cpu[$1] " " t[1] + t[2] }
  END { for (p in cpu) print p " cpu seconds:" cpu[p] }'
cmp "$work/ux.csv" "$work/c.csv" && echo "both wrote the same bytes"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
