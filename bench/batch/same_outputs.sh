#!/usr/bin/env bash
# Two builds of the stand-in model give the same bytes: every bundled
# experiment (each made the last of SGEXP.DIR) under every irrigation option
# and sowing days 40-320, and the reference situations of the tests, run by
# both programs; OUT1.SG-OUT5.SG, standard output, standard error and the exit
# status compared byte for byte.
#   same_outputs.sh OLD_SORGHUM_EXE NEW_SORGHUM_EXE [BUNDLE_WINCERES]
set -euo pipefail
old=$(realpath "$1"); new=$(realpath "$2")
here=$(cd "$(dirname "$0")/../.." && pwd)
src=${3:-$here/bundle/WINCERES}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
situations=0; differ=0

run_both() { # dir
  local d=$1
  for which in old new; do
    rm -rf "$work/$which"; cp -r "$d" "$work/$which"
    local prog=$old; [ $which = new ] && prog=$new
    (cd "$work/$which" && set +e; "$prog" >stdout.txt 2>stderr.txt; echo $? >status.txt) || true
  done
  situations=$((situations + 1))
  for f in OUT1.SG OUT2.SG OUT3.SG OUT4.SG OUT5.SG stdout.txt stderr.txt status.txt; do
    if [ -e "$work/old/$f" ] || [ -e "$work/new/$f" ]; then
      if ! cmp -s "$work/old/$f" "$work/new/$f"; then
        echo "differs: $f of $2"; differ=$((differ + 1))
      fi
    fi
  done
}

base=$work/base; mkdir -p "$base"
for f in "$src"/*; do
  case "$(basename "$f")" in sorghum.exe|OUT?.SG|runs) ;; *) cp -r "$f" "$base/" ;; esac
done
records=$(( $(grep -c '' "$base/SGEXP.DIR") / 3 ))
for r in $(seq 0 $((records - 1))); do
  exp=$work/exp$r; rm -rf "$exp"; cp -r "$base" "$exp"
  # record r moved to the end
  awk -v r=$r 'NR > 3*r && NR <= 3*r+3 { keep = keep $0 "\n"; next } { printf "%s\n", $0 } END { printf "%s", keep }' \
    "$base/SGEXP.DIR" >"$exp/SGEXP.DIR"
  man=$(sed -n "$((3 * (records - 1) + 1))p" "$exp/SGEXP.DIR" | cut -c64-75 | tr -d ' \r')
  [ -n "$man" ] || man=CROPMAN.sg8
  manfile=$(ls "$exp" | grep -ix "$man" | head -1 || true)
  for irr in 1 2 3 4; do
    for sow in 40 100 160 220 320; do
      s=$work/s; rm -rf "$s"; cp -r "$exp" "$s"
      if [ -n "$manfile" ]; then
        # sowing day (columns 6-8), start day 10 days before (2-4), irrigation option (30-31)
        start=$(( sow > 10 ? sow - 10 : 1 ))
        awk -v sow=$sow -v start=$start -v irr=$irr 'NR==2 { $0 = sprintf(" %03d %03d", start, sow) substr($0, 9, 21) sprintf("%02d", irr) substr($0, 32) } { printf "%s\n", $0 }' \
          "$exp/$manfile" >"$s/$manfile"
      fi
      run_both "$s" "experiment $r, irrigation $irr, sowing $sow"
    done
  done
done
for d in "$here"/tests/fixtures/sorghumsim/*/; do
  run_both "$d" "$(basename "$d")"
done
echo "$situations situations, $differ differing files"
[ "$differ" -eq 0 ]
