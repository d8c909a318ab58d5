#!/usr/bin/env bash
# Builds the plug-ins (preset default: optimised, 32-bit) and runs the CSV
# export benchmark: 200,000 records of 8 mixed fields through fmtdelimited
# (writer and end-to-end modes; DIF, record style, text and tab-separated
# text in writer mode too), the minimal C writers and Python's csv.writer on
# the identical values, and checks that each wrote the plug-in's bytes.
#   bench/export-csv/run.sh [records[,records...]] [repeats]
# BUILD_DIR overrides the build directory (default: build/plugins-default).
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${BUILD_DIR:-build/plugins-default}"
if [ -z "${BUILD_DIR:-}" ]; then
  (cd plugins && cmake --preset default >/dev/null)
fi
cmake --build "$build" --target bench_export_csv csv_writer format_writers -j2 >/dev/null
# Where the kernel cannot run 32-bit programs, the plug-in and the C writer
# both run under qemu-i386: compare them with each other only, not with
# Python, which runs natively.
mode=$(cat "$build/ux-run-mode.txt" 2>/dev/null || echo natively)
run32=()
if [ "$mode" != natively ]; then
  run32=(qemu-i386 -L /)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repeats="${2:-3}"
echo "32-bit programs (plug-ins, C writers) run $mode; Python runs natively"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# The CPU seconds of the line starting with $1 in $2.
cpu() { grep -F -- "$1" "$2" | head -1 | sed -E 's/.*cpu +([0-9.]+) s.*/\1/'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else printf "-" }'; }
# One record count or several ("1000,10000,100000"), each a paired run.
counts="${1:-200000}"
for records in ${counts//,/ }; do
  log="$work/log"
  : >"$log"
  echo "== $records records"
  "${run32[@]}" "$build/bench-export-csv/bench_export_csv" "$records" "$repeats" "$work" | tee -a "$log"
  "${run32[@]}" "$build/bench-export-csv/csv_writer" "$work/values.txt" "$work/c.csv" "$repeats" |
    tee -a "$log"
  if command -v python3 >/dev/null; then
    python3 bench/export-csv/csv_writer.py "$work/values.txt" "$work/python.csv" "$repeats" |
      tee -a "$log"
    cmp "$work/plugin.csv" "$work/python.csv" && echo "Python wrote the same bytes"
  else
    echo "python3 is not installed: no Python figure"
  fi
  cmp "$work/plugin.csv" "$work/c.csv" && echo "the C writer wrote the same bytes"
  # The other plug-ins against their C writers, each checked byte for byte.
  for pair in dif:dif columns:rec text:txt tsv:tsv; do
    format=${pair%%:*}
    extension=${pair##*:}
    [ -f "$work/plugin.$extension" ] || continue
    "${run32[@]}" "$build/bench-export-csv/format_writers" "$format" "$work/values.txt" \
      "$work/c.$extension" "$repeats" | tee -a "$log"
    cmp "$work/plugin.$extension" "$work/c.$extension" &&
      echo "the C writer ($format) wrote the same bytes"
  done
  # Paired ratios by CPU time (steadier than wall time on a shared machine).
  python=$(cpu "Python csv.writer" "$log")
  echo "ratios by CPU time, $records records:"
  echo "  fmtdelimited writer / C writer:        $(ratio "$(cpu "writer (fmtdelimited)" "$log")" "$(cpu "minimal C writer" "$log")")"
  echo "  Python csv.writer / fmtdelimited writer: $(ratio "$python" "$(cpu "writer (fmtdelimited)" "$log")")"
  echo "  Python csv.writer / end-to-end:        $(ratio "$python" "$(cpu "end-to-end" "$log")")"
  echo "  fmtinterchange / C writer (dif):       $(ratio "$(cpu "writer (fmtinterchange)" "$log")" "$(cpu "C writer (dif)" "$log")")"
  echo "  fmtcolumns / C writer (columns):       $(ratio "$(cpu "writer (fmtcolumns)" "$log")" "$(cpu "C writer (columns)" "$log")")"
  echo "  fmtplain text / C writer (text):       $(ratio "$(cpu "writer (fmtplain, text)" "$log")" "$(cpu "C writer (text)" "$log")")"
  echo "  fmtplain tsv / C writer (tsv):         $(ratio "$(cpu "writer (fmtplain, tsv)" "$log")" "$(cpu "C writer (tsv)" "$log")")"
done
