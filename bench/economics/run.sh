#!/usr/bin/env bash
# Times the season economics window's opening, one recomputation of its
# tornado, a price edited in the window and one season costed by the season
# cost model on the offscreen platform, on the sample data and with every
# reference table grown to 10,000 records, against the calculation window's
# opening in the same run.
#   bench/economics/run.sh [repeats] [screenshot.png]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_economics >/dev/null
QT_QPA_PLATFORM=offscreen exec build/default/bench/economics/bench_economics "${1:-20}" ${2:+"$2"}
