#!/usr/bin/env bash
# Times "Export Excel..." of the seasonal analysis window on a stored analysis
# of 12,000 seasons (4 treatments x 3,000 years), offscreen, against "Export
# CSV..." and "PDF Report..." of the same analysis in the same run.
#   bench/export-excel/run.sh [repeats] [seasons]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_export_excel >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen exec build/default/bench/export-excel/bench_export_excel "${1:-5}" "${2:-12000}"
