# Roads in content: the road fixture checks clean; each kind of bad road or placement is one error
# naming the file, object path and field; and at load the same faults are logged, nothing crashes.
source "$(dirname "$0")/common.sh" "$@"
fixture="$(dirname "$0")/../content/road"

run passes '' --check-content --content "$fixture"
expect_code 0 "the road fixture passes"
expect_lines ': 0 errors, 0 warnings$' 1 "the road fixture has no errors or warnings"

# broken NAME SED LINE: a copy of the fixture changed by SED fails the check with exactly LINE.
broken() {
  local copy="$scratch/$1"
  cp -r "$fixture" "$copy"
  sed -i "$2" "$copy/screens/track.json"
  run "$1" '' --check-content --content "$copy"
  expect_code 1 "$1 fails the check"
  expect_lines '^\[error\]' 1 "$1: one error"
  [ "$(printf '%s\n' "$out" | grep -cxF -- "$3")" -eq 1 ] || fail "$1: no line '$3' (stdout: $out)"
}
t='[error] screens/track.json: /Track: Road'
broken width '0,/"width": 12/s//"width": 0/' "$t.points[2].width: must be above 0"
broken single 's/"position": \[[^]]*\]/"position": [0, 0, 0]/g' \
  "$t.points: needs at least two distinct points, found 1"
broken far 's/"distance": 60, "height": 3/"distance": 900, "height": 3/' \
  "[error] screens/track.json: /Gate: OnRoad.distance: 900 m is off the road (0 to 149.744 m)"
broken noroad 's/"road": "Track", "distance": 60/"distance": 60/' \
  "[error] screens/track.json: /Gate: OnRoad.road: names no road"

# At load: the road's one error, nothing placed on it complains as well, and the game runs on.
cp -r "$fixture" "$scratch/load"
sed -i '0,/"width": 12/s//"width": 0/' "$scratch/load/screens/track.json"
run load $'frames 3\ndump\n' --data-dir "$scratch/load-data" --content "$scratch/load" --script -
expect_code 0 "a bad road does not stop the game"
expect_lines '^\[error\]' 1 "one error at load"
expect_lines '^\[error\] /Track: Road.points\[2\].width: must be above 0$' 1 "the error names the field"
expect_lines '"screen":"Track","frame":3' 1 "the screen runs"

finish
