#!/usr/bin/env bash
# The seasonal-analysis benchmark, on a copy of the program directory:
# 100 generated years of weather; 30 years x 4 treatments (two sowing days x
# irrigation none/automatic) and 60 x 4, in parallel model processes, against
# the anchor of the same number of bare model runs one after another.
#   bench/seasonal/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_seasonal >/dev/null
exec build/default/bench/seasonal/bench_seasonal
