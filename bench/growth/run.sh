#!/usr/bin/env bash
# Data windows, record navigation, the experiment list and the memory after
# closed windows, on copies of the program directory grown to 1k, 10k and 100k
# records, each as a ratio to the shipped copy measured in the same run.
#   bench/growth/run.sh [repeats] [records...]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_growth >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
QT_QPA_PLATFORM=offscreen exec build/default/bench/growth/bench_growth "$@"
