#!/usr/bin/env bash
# zarn-batch's figures (bench/batch/README.md): seasons per second per core
# against a bare in-process loop of the model and against a process per
# season; parallel efficiency from 1 to 2 local workers and from 1 to 2 MPI
# ranks; peak memory at 10,000 and 100,000 seasons.
#   bench/batch/run.sh [--no-large]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work}
cmake --preset default >/dev/null
cmake --build --preset default --target bench_batch zarn-batch zarn_bundle >/dev/null
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r build/default/bundle "$work/bundle"
build/default/bench/batch/bench_batch import "$work/bundle"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_rmaps_base_oversubscribe=1
export OMPI_MCA_btl_vader_single_copy_mechanism=none

plan() { # file years factors...
  local file=$1 years=$2 factors=$3
  cat >"$file" <<JSON
{"plan": 1, "program_directory": "$work/bundle", "site": {"institute": "HC", "site": "HF"},
 "land": "Home Farm North", "calculation": 1, "currency": "\$", "variety": "Amberstalk",
 "weather": {"years": $years, "seed": 3}, "batch_size": 1000, "factors": [$factors]}
JSON
}
sowing() { # n values from day 60
  local out="" i
  for i in $(seq 0 $(($1 - 1))); do out="$out${out:+, }$((60 + i * 2))"; done
  echo "$out"
}
plan "$work/small.json" 1000 '{"factor": "Irrigation", "values": ["none", "automatic"]}'
plan "$work/e4.json" 1000 "{\"factor\": \"Sowing day\", \"values\": [$(sowing 10)]}"
plan "$work/e5.json" 1000 "{\"factor\": \"Sowing day\", \"values\": [$(sowing 50)]}, {\"factor\": \"Irrigation\", \"values\": [\"none\", \"automatic\"]}"

echo "== one thread, CPU per season (2,000 seasons; 100 as processes)"
build/default/bench/batch/bench_batch "$work/small.json" "$work/bundle" 2000 100

timed() { # label command...: wall s, CPU s, peak RSS
  local label=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
    cat "$work/err"; return 1; }
  read -r wall user sys rss <"$work/time"
  local seasons; seasons=$(grep -o '[0-9]* seasons (' "$work/err" | head -1 | grep -o '^[0-9]*' || true)
  [ -n "$seasons" ] || seasons=$(grep -o ': [0-9]* seasons' "$work/err" | head -1 | grep -o '[0-9]*')
  printf '%-34s %7.2f s wall %7.2f s CPU %8.0f seasons/s  peak RSS %6d kB\n' "$label" "$wall" \
    "$(echo "$user + $sys" | bc)" "$(echo "$seasons / $wall" | bc -l)" "$rss"
  echo "$wall"  >"$work/last"
}
echo "== zarn-batch, 2,000 seasons stored"
timed "local, 1 worker" build/default/bundle/zarn-batch run "$work/small.json" --workers 1
w1=$(cat "$work/last")
timed "local, 2 workers" build/default/bundle/zarn-batch run "$work/small.json" --workers 2
w2=$(cat "$work/last")
echo "parallel efficiency 1 -> 2 workers: $(echo "$w1 / (2 * $w2)" | bc -l | cut -c1-5)"
timed "mpirun -np 1, 1 thread" mpirun -np 1 build/default/bundle/zarn-batch run "$work/small.json" --workers 1
r1=$(cat "$work/last")
timed "mpirun -np 2, 1 thread each" mpirun -np 2 build/default/bundle/zarn-batch run "$work/small.json" --workers 1
r2=$(cat "$work/last")
echo "parallel efficiency 1 -> 2 ranks: $(echo "$r1 / (2 * $r2)" | bc -l | cut -c1-5)"
if [ "${1:-}" != "--no-large" ]; then
  echo "== memory"
  timed "10,000 seasons, 2 workers" build/default/bundle/zarn-batch run "$work/e4.json"
  timed "100,000 seasons, 2 workers" build/default/bundle/zarn-batch run "$work/e5.json"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
