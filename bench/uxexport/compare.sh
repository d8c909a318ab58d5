#!/usr/bin/env bash
# Runs two builds of uxexport on the same tables and says whether they agree
# byte for byte: the output file, standard output and error, the exit status.
#   bench/uxexport/compare.sh OLD_UXEXPORT OLD_MODULES NEW_UXEXPORT NEW_MODULES [table.csv...]
# Without tables, a set is made: short and long tables (longer than the
# records the column kinds are decided on), kinds that change late, quoted
# texts over line ends, rejected values, CSV errors, a layout file; each
# through every format and index.
set -euo pipefail
old="$1" oldModules="$2" new="$3" newModules="$4"
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tables=("$@")
if [ ${#tables[@]} -eq 0 ]; then
  python3 - "$work" <<'PY'
import sys, random
w = sys.argv[1]; random.seed(3)
def table(name, rows, header='Name,Count,Share,Day,Note'):
    open(f'{w}/{name}.csv', 'w', newline='').write(header + '\r\n' + ''.join(r + '\r\n' for r in rows))
mixed = ['Alpha,12,3.5,1996-04-01,"plain"', '"Beta, Inc.",-7,0.125,1997-02-28,"says ""hi"""',
         'Gamma,0,1234567.891,2000-12-31,tab\tinside', ',,,,', 'Delta,2147483647,-0.5,1970-01-01,last',
         '"two\nlines",3,4,2001-01-01,x']
table('short', mixed)
long = [f'n{i},{random.randint(-9999, 99999)},{random.uniform(-1e5, 1e5):.3f},{1990 + i % 30:04d}-{1 + i % 12:02d}-{1 + i % 28:02d},"q ""{i}"""' for i in range(5000)]
table('long', long)
table('late-text', long[:3000] + ['x,y,z,w,v'] + long[3000:])
table('late-number', long[:3000] + ['a,1.5,2,2020-01-01,b'] + long[3000:])
table('late-date', long[:3000] + ['a,1,2020-01-01,2020-01-01,b'] + long[3000:])
table('empty-first', [',,,,'] * 1500 + long[:100])
table('rejected-early', ['a,99999999999,1,2020-01-01,b'] + long)
table('rejected-late', long + ['a,99999999999,1,2020-01-01,b'])
table('rejected-then-text', ['a,99999999999,1,2020-01-01,b'] + long + ['a,text,1,2020-01-01,b'])
table('csv-error-late', ['a,99999999999,1,2020-01-01,b'] + long + ['a,"open'])
table('bad-date', long + ['a,1,1,2020-13-01,b'])
table('ragged', ['a', 'b,1,2,3,4,5,6'] + long[:2000] + ['c'])
open(f'{w}/empty.csv', 'w').write('')
open(f'{w}/header-only.csv', 'w').write('a,b\r\n')
open(f'{w}/no-final-newline.csv', 'w').write('a,b\r\n1,2\r\n3,4')
PY
  tables=("$work"/*.csv)
fi
cat >"$work/report.lay" <<'LAY'
levels 1
group 0
area 1
line
text 0 "Report"
area 2 group=1
line
field 0 1000 0
area 3
line
field 0 1000 0 nodup
field 1000 600 1 kind=4
field 1700 900 2 kind=6
field 2700 1000 3 kind=9
area 4 group=1
line
text 0 "end"
area 6
LAY
runs=0 differ=0
run() { # label binary modules out args...
  local label=$1 binary=$2 modules=$3 out=$4
  shift 4
  rm -f "$out"
  set +e
  "$binary" --modules "$modules" "$@" --output "$out" >"$out.stdout" 2>"$out.stderr"
  echo $? >"$out.status"
  set -e
  sed -i "s#$out#OUT#g" "$out.stdout" "$out.stderr"
}
for table in "${tables[@]}"; do
  for job in "fmtplain 0" "fmtplain 1" "fmtdelimited 0" "fmtdelimited 1" "fmtdelimited 2" \
             "fmtinterchange 0" "fmtcolumns 0"; do
    set -- $job
    for layout in "" "--layout $work/report.lay"; do
      # shellcheck disable=SC2086
      args=(--data "$table" --format "$1" --index "$2" --same-numbers --same-dates $layout)
      run old "$old" "$oldModules" "$work/o" "${args[@]}"
      run new "$new" "$newModules" "$work/n" "${args[@]}"
      runs=$((runs + 1))
      for part in "" .stdout .stderr .status; do
        if [ -e "$work/o$part" ] || [ -e "$work/n$part" ]; then
          if ! cmp -s "$work/o$part" "$work/n$part"; then
            echo "differ: $(basename "$table") $job $layout ($part)"
            differ=$((differ + 1))
            break
          fi
        fi
      done
    done
  done
done
echo "$runs runs compared, $differ differ"
[ "$differ" -eq 0 ]
