#!/usr/bin/env bash
# The calibration's figures (bench/calibration/README.md): 6,000 model runs of
# one experiment on 2 threads against sorghum.exe one process after another
# (a small count, extrapolated).
#   bench/calibration/run.sh [SETS] [THREADS] [PROCESS_RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work}
cmake --preset default >/dev/null
cmake --build --preset default --target bench_calibration zarn_bundle >/dev/null
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r build/default/bundle "$work/bundle"
echo "== $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
build/default/bench/calibration/bench_calibration "$work/bundle" "${1:-3000}" "${2:-2}" "${3:-50}"
