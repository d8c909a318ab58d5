#!/usr/bin/env bash
# Times the season chart with 10, 25, 50 and 100 runs of 250 days ticked
# (offscreen): opening it, each further variable ticked, and the chart of
# 6 variables drawn and painted; the resident memory before and after.
#   bench/season/run.sh [repeats] [runs...]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_season >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen exec build/default/bench/season/bench_season "$@"
