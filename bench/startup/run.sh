#!/usr/bin/env bash
# Times ZARN's startup to the painted main menu against a bare Qt window with
# hyperfine, on the offscreen platform (or a virtual X display with --x11).
# The text window (the bare window with one label) shows how much of the
# difference is the font set-up that any window with text pays.
#
# ZARN starts on copies of the built program directory (start-up rewrites the
# initial-conditions file): the shipped one, the anchor, and one whose
# SGEXP.DIR is grown to 50 MB with the shipped experiments last. hyperfine
# prints each time as a ratio to the fastest.
#
# The last experiment of a large SGEXP.DIR is remembered between runs while
# the file stands unchanged; "first start after a change" forgets it before
# each run, so that figure includes counting the whole file.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_zarn_startup bench_bare_window bench_text_window zarn_bundle >/dev/null
bin=build/default/bench/startup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r build/default/bundle "$work/shipped"
cp -r build/default/bundle "$work/large"
awk -v target=$((50 * 1024 * 1024)) '
  NR <= 3 { record = record $0 "\n" }
  { all = all $0 "\n" }
  END { for (n = 0; n * length(record) + length(all) < target; n++) printf "%s", record
        printf "%s", all }' "$work/shipped/WINCERES/SGEXP.DIR" >"$work/large/WINCERES/SGEXP.DIR"
echo "SGEXP.DIR: shipped $(stat -c %s "$work/shipped/WINCERES/SGEXP.DIR") bytes, large $(stat -c %s "$work/large/WINCERES/SGEXP.DIR") bytes"
# A file just written is not remembered (a second change within the file
# system's clock tick could leave its stamp as it was): let the copies settle.
sleep 2.1
# Remembered results go to the work directory, not the user's cache.
export ZARN_CACHE_DIR="$work/cache"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
run=(hyperfine -N --warmup 5 --runs 40 --export-json "$work/times.json"
  -p true -n bare "$bin/bench_bare_window"
  -p true -n text "$bin/bench_text_window"
  -p true -n "zarn shipped" "$bin/bench_zarn_startup $work/shipped"
  -p true -n "zarn 50 MB SGEXP.DIR" "$bin/bench_zarn_startup $work/large"
  -p "rm -rf $work/cache" -n "zarn 50 MB SGEXP.DIR, first start after a change"
  "$bin/bench_zarn_startup $work/large")
if [ "${1:-}" = "--x11" ]; then
  xvfb-run -a "${run[@]}"
else
  QT_QPA_PLATFORM=offscreen "${run[@]}"
fi
# Medians resist the outliers a shared machine makes; each as a ratio to the
# shipped copy's; beside them the mean CPU time (user + system) and its ratio.
python3 - "$work/times.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
def cpu(r):
    return r["user"] + r["system"]
anchor = next(r for r in results if r["command"] == "zarn shipped")
print("wall medians and mean CPU, ratios to zarn shipped:")
for r in results:
    wall = statistics.median(r["times"])
    print(f"  {r['command']:52} {wall * 1000:7.1f} ms {wall / anchor['median']:5.2f}x"
          f"   cpu {cpu(r) * 1000:6.1f} ms {cpu(r) / cpu(anchor):5.2f}x")
PY
[ -x /usr/bin/time ] && for d in shipped large; do
  /usr/bin/time -f "peak RSS, zarn $d: %M kB" env QT_QPA_PLATFORM=offscreen "$bin/bench_zarn_startup" "$work/$d"
done
