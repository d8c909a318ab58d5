#!/usr/bin/env bash
# Records per second of the export plug-ins in writer mode, Windows build under
# Wine against Linux build on the same machine, each against the minimal C
# writer of the same bytes built the same way (bench/export-csv's programs,
# built for both). Also the start-up of one small uxexport run on each.
#   bench/export-win32/run.sh [records] [repeats]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ] && [ -z "${UX_BENCH_IN_X:-}" ] && command -v xvfb-run >/dev/null; then
  # One X server for every Wine start (no window is shown, but Wine wants one).
  UX_BENCH_IN_X=1 exec xvfb-run -a "$0" "$@"
fi
records="${1:-200000}"
repeats="${2:-3}"
linux=build/plugins-default
win=build/plugins-win32
(cd plugins && cmake --preset default >/dev/null && cmake --preset win32 >/dev/null)
cmake --build "$linux" --target bench_export_csv csv_writer uxexport -j2 >/dev/null
cmake --build "$win" --target bench_export_csv csv_writer uxexport -j2 >/dev/null
wmode=$(cat "$win/ux-run-mode.txt")
if [ "$wmode" != "under Wine" ]; then
  echo "The Windows build cannot run here (${wmode#not run: }): no figures."
  exit 0
fi
mode=$(cat "$linux/ux-run-mode.txt")
run32=()
[ "$mode" = natively ] || run32=(qemu-i386 -L /)
wine=("$PWD/$win/ux-wine")
# One wineserver for the whole run, so that no figure pays for its start.
WINEPREFIX="$PWD/$win/wineprefix" wineserver -p
trap 'WINEPREFIX="$PWD/$win/wineprefix" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
work=$(mktemp -d)
mkdir "$work/linux" "$work/win"

echo "== Linux build (32-bit, $mode)"
"${run32[@]}" "$linux/bench-export-csv/bench_export_csv" "$records" "$repeats" "$work/linux"
"${run32[@]}" "$linux/bench-export-csv/csv_writer" "$work/linux/values.txt" "$work/linux/c.csv" "$repeats"
echo "== Windows build (32-bit DLLs, under Wine)"
"${wine[@]}" "$win/bench-export-win32/bench_export_csv.exe" "$records" "$repeats" "Z:$work/win"
"${wine[@]}" "$win/bench-export-win32/csv_writer.exe" "Z:$work/win/values.txt" "Z:$work/win/c.csv" "$repeats"
cmp "$work/linux/plugin.csv" "$work/win/plugin.csv" && echo "both builds wrote the same CSV bytes"
cmp "$work/win/plugin.csv" "$work/win/c.csv" && echo "the C writers wrote the same bytes"

# Start-up: one small export, best of 5 (the Windows run includes Wine's
# process start with a running wineserver).
printf 'Name,Count\r\nA,1\r\nB,2\r\n' >"$work/t.csv"
best() {
  local best_ms=999999
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    [ "$ms" -lt "$best_ms" ] && best_ms=$ms
  done
  echo "$best_ms"
}
echo "one small uxexport run: Linux $(best "${run32[@]}" "$linux/host/uxexport" --data "$work/t.csv" \
  --format fmtdelimited --output "$work/o.csv") ms, Windows under Wine $(best "${wine[@]}" \
  "$win/host/uxexport.exe" --data "Z:$work/t.csv" --format fmtdelimited --output "Z:$work/o.csv") ms"
