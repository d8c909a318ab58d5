#!/usr/bin/env bash
# Times the calculation window's load and one keystroke in its land-area field
# on the offscreen platform, on copies of the program directory whose reference
# tables are grown to 1k, 10k and 100k records (the looked-up records first,
# then last), each as a ratio to the shipped copy in the same run.
#   bench/calculation/run.sh [repeats] [records...]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_calculation >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
QT_QPA_PLATFORM=offscreen exec build/default/bench/calculation/bench_calculation "${1:-20}" "${@:2}"
