# Terrain in content: the hill fixture checks clean; each kind of bad terrain is one error naming
# the file, object path and field, from the checker and at load, and nothing crashes; a car driven
# up the road over the hill and off it onto the ground stays on them.
source "$(dirname "$0")/common.sh" "$@"
fixture="$(dirname "$0")/../content/terrain"

run passes '' --check-content --content "$fixture"
expect_code 0 "the terrain fixture passes"
expect_lines ': 0 errors, 0 warnings$' 1 "the terrain fixture has no errors or warnings"

# broken NAME SED LINE: a copy of the fixture changed by SED fails the check with exactly LINE,
# and at load logs the same fault (without the file's name) or, for a missing file, refuses the
# content naming it.
broken() {
  local copy="$scratch/$1"
  cp -r "$fixture" "$copy"
  sed -i "$2" "$copy/screens/hill.json"
  run "$1" '' --check-content --content "$copy"
  expect_code 1 "$1 fails the check"
  expect_lines '^\[error\]' 1 "$1: one error"
  [ "$(printf '%s\n' "$out" | grep -cxF -- "[error] screens/hill.json: /Ground: $3")" -eq 1 ] ||
    fail "$1: no line '$3' (stdout: $out)"
  run "$1-load" $'frames 3\ndump\n' --data-dir "$scratch/$1-data" --content "$copy" --script -
  expect_lines '^\[error\]' 1 "$1: one error at load"
  [ "$(printf '%s\n' "$out" | grep -cF -- "/Ground: $3")" -eq 1 ] ||
    fail "$1: no line '/Ground: $3' at load (stdout: $out)"
  if [ "$4" = runs ]; then
    expect_code 0 "$1: the game runs on"
    expect_lines '"screen":"Hill","frame":3' 1 "$1: the screen runs"
  else
    expect_code 2 "$1: the content is refused before anything plays"
  fi
}
broken missing 's|"terrain/hill.png"|"terrain/gone.png"|' \
  'Terrain.heightImage: missing file terrain/gone.png' refused
broken notimage 's|"terrain/hill.png"|"screens/hill.json"|' \
  'Terrain.heightImage: screens/hill.json: is not an image (unknown image type)' runs
broken size 's|"size": \[240, 240\]|"size": [240, 0]|' 'Terrain.size: must be above 0' runs
broken scale 's|"heightScale": 10|"heightScale": -3|' 'Terrain.heightScale: must be above 0' runs
broken blend 's|"blendWidth": 8|"blendWidth": -1|' 'Terrain.blendWidth: must be at least 0' runs

# Full throttle from the road's foot: straight up the hill, over its top (10 m up, at z 0), and on
# straight where the road bends away, onto the ground down the far side. The ground is nowhere
# below 0, so a car that fell through it would be below 0; a bump where road and ground meet would
# throw it up faster than the slopes climb.
script='frames 30
drive 1 0
'
for i in $(seq 1 58); do script+=$'frames 10\ndump\n'; done
run drive "$script" --data-dir "$scratch/drive-data" --content "$fixture" --script -
expect_code 0 "the drive runs"
expect_lines '^\[error\]' 0 "no errors on the drive"
printf '%s\n' "$out" | python3 -c '
import json, sys
track = [json.loads(l)["vehicle"]["position"] for l in sys.stdin if l.startswith("{")]
assert len(track) == 58, len(track)
low = min(p[1] for p in track)
assert low > 0.3, "below the ground: %s" % low
top = max(p[1] for p in track if abs(p[2]) < 15)
assert top > 10.4, "not over the top of the hill on the road: %s" % top
# The road is 15 m to the right at z 55: past there the car is on the ground.
assert track[-1][2] > 70 and abs(track[-1][0]) < 5, "not down the far side: %s" % track[-1]
climb = max((b[1] - a[1]) / (10 / 60) for a, b in zip(track, track[1:]))
assert climb < 6, "thrown up at %.1f m/s" % climb
' || fail "the drive over the hill (track: $out)"

finish
