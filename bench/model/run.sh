#!/usr/bin/env bash
# The stand-in crop model: one season run as the application runs it (a
# process in the crop-model directory) with its wall time and peak memory,
# against starting /bin/true the same way; then 100 seasons sown on days
# 60-200, as processes and in-process (read, simulate, format).
#   bench/model/run.sh [repeats]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_model sorghumsim >/dev/null
exec build/default/bench/model/bench_model build/default/bundle/WINCERES/sorghum.exe \
  tests/fixtures/sorghumsim/dadn9601 "${1:-30}"
