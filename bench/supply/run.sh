#!/usr/bin/env bash
# A mill supply plan of 200 fields over 30 weather years (6,000 seasons) on
# two threads: the seasons on the engine, then the schedule and economics of
# every year.
#   bench/supply/run.sh [fields] [years] [threads]
set -euo pipefail
cd "$(dirname "$0")/../.."
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work}
cmake --preset default >/dev/null
cmake --build --preset default --target bench_supply zarn_bundle >/dev/null
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r build/default/bundle "$work/bundle"
build/default/bench/supply/bench_supply "$work/bundle" "${1:-200}" "${2:-30}" "${3:-2}"
