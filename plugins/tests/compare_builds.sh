#!/bin/sh
# compare_builds.sh LINUX_BUILD WIN32_BUILD
#
# The Windows build writes the same bytes as the Linux build:
#   1. every export of the randomised layout tests (test_random, each format
#      and seed), kept by both builds' test programs and compared file by file;
#   2. uxexport.exe under Wine against uxexport, every format and index, on a
#      table with texts, quotes, separators, integers, decimals and dates.
# Exits 77 (skipped) when the Linux build is not there.
set -eu
linux=$(cd "$1" && pwd)
win=$(cd "$2" && pwd)
if [ ! -f "$linux/tests/test_random" ] || [ ! -f "$linux/host/uxexport" ]; then
  echo "no Linux build with test_random and uxexport at $linux: not compared"
  exit 77
fi
# The Linux build's programs run natively or through qemu-i386.
native=""
if [ "$(cat "$linux/ux-run-mode.txt")" != "natively" ]; then
  native="qemu-i386 -L /"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/win"

UX_RANDOM_OUTPUT_DIR="$work/linux" $native "$linux/tests/test_random" >"$work/linux.log" 2>&1 ||
  { cat "$work/linux.log"; echo "Linux test_random failed"; exit 1; }
UX_RANDOM_OUTPUT_DIR="Z:$work/win" "$win/ux-wine" "$win/tests/test_random.exe" >"$work/win.log" 2>&1 ||
  { cat "$work/win.log"; echo "Windows test_random failed"; exit 1; }
count=$(ls "$work/linux" | wc -l)
if [ "$count" -lt 1000 ] || ! diff -r -q "$work/linux" "$work/win"; then
  echo "randomised exports differ (or too few: $count)"
  exit 1
fi
echo "randomised layouts: $count exports, the same bytes on both builds"

printf '%s\r\n' 'Name,Count,Share,Day,Note' \
  'Alpha,12,3.5,1996-04-01,"plain"' \
  '"Beta, Inc.",-7,0.125,1997-02-28,"says ""hi"""' \
  'Gamma,0,1234567.891,2000-12-31,tab	inside' \
  ',,,,' \
  'Delta,2147483647,-0.5,1970-01-01,last' >"$work/table.csv"
compared=0
for run in "fmtplain 0" "fmtplain 1" "fmtdelimited 0" "fmtdelimited 1" "fmtdelimited 2" \
           "fmtinterchange 0" "fmtcolumns 0"; do
  set -- $run
  # Numbers and dates as in the report: the locale's forms come from each
  # platform's own profile, which the randomised exports above compare.
  for options in "--same-numbers --same-dates" "--same-numbers --same-dates --separator ; --quote '"; do
    [ "$1 $2" = "fmtdelimited 2" ] || [ "${options#*--separator}" = "$options" ] || continue
    # shellcheck disable=SC2086
    $native "$linux/host/uxexport" --data "$work/table.csv" --format "$1" --index "$2" \
      $options --output "$work/out.linux" >/dev/null
    # shellcheck disable=SC2086
    "$win/ux-wine" "$win/host/uxexport.exe" --data "Z:$work/table.csv" --format "$1" \
      --index "$2" $options --output "Z:$work/out.win" >/dev/null
    if ! cmp "$work/out.linux" "$work/out.win"; then
      echo "uxexport $run $options: the builds differ"
      exit 1
    fi
    compared=$((compared + 1))
  done
done
echo "uxexport: $compared exports, the same bytes on both builds"
