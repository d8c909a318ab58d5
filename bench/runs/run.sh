#!/usr/bin/env bash
# Times keeping a crop-model run, opening the runs window with 10,000 runs and
# drawing the season chart of 5 runs x 6 variables x 250 days (offscreen).
#   bench/runs/run.sh [repeats]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_runs >/dev/null
QT_QPA_PLATFORM=offscreen exec build/default/bench/runs/bench_runs "${1:-15}"
