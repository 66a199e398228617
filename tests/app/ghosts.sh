# Ghosts in the shipped game: Default level 2 won by autodrive keeps its ghost; racing it shows the
# see-through ghost car and the time against it at the checkpoint; a damaged or foreign ghost file
# is left out with a warning; the "ghosts" setting at 0 keeps none.
source "$(dirname "$0")/common.sh" "$@"
root="$(dirname "$0")/../.."
to_level_2="$(cat "$root/tests/playtests/level_default_1.txt")
frames 150
click \"/Canvas/Level Complete/Next\"
wait 4
"
race="click \"/Canvas/Level Complete/Race Ghost\"
wait 4
"
ghost="$scratch/data/ghosts/Default-2-Runner.ghost"

# The first win keeps a ghost and offers to race it; the race shows the ghost car and the split.
run first "$to_level_2
autodrive 300
frames 150
expect shown \"/Canvas/Level Complete\"
expect log \"Ghost kept: ghosts/Default-2-Runner.ghost\"
expect shown \"/Canvas/Level Complete/Race Ghost\"
$race
expect shown \"/Ghost Car\"
expect hidden /Canvas/HUD/Ghost
# A second held back: the ghost is ahead by that, and the start from standing. The ghost starts
# where the car stands and drives off through it: nothing moves the car.
drive 0 0 1
dump
frames 60
dump
autodrive-next 100
frames 2
expect shown /Canvas/HUD/Ghost
expect text /Canvas/HUD/Ghost \"+0.97 s\"
autodrive 300
frames 150
expect shown \"/Canvas/Level Complete\"
expect hidden \"/Canvas/Level Complete/Race Ghost\"
" --headless --seed 7 --data-dir "$scratch/data" --script -
expect_code 0 "win, keep, race (out: $out)"
# The car's position at the two dumps around the ghost's start: at most settling on its springs.
moved=$(printf '%s\n' "$out" | grep '^{"screen"' | tail -n 2 | python3 -c '
import json, math, sys
a, b = (json.loads(line)["vehicle"]["position"] for line in sys.stdin)
print("%.3f" % math.dist(a, b))')
python3 -c "import sys; sys.exit(0 if float('$moved') < 0.02 else 1)" ||
  fail "the ghost car drove off through the braked car without moving it, but it moved $moved m"
[ -f "$ghost" ] || fail "no ghost file at $ghost"
head -n 1 "$ghost" | grep -qx 'vorlan-drive ghost 1' || fail "the ghost's format line"
head -n 2 "$ghost" | tail -n 1 | grep -q '"vehicle":"Runner","mode":"Default","level":2' ||
  fail "the ghost's header: $(head -n 2 "$ghost" | tail -n 1)"
[ -z "$(find "$scratch/data" -name '*.tmp')" ] || fail "a temporary is left"

# Damaged files: each is left out with a warning, the level plays on and a win keeps a new one.
cp "$ghost" "$scratch/good.ghost"
for damage in cut header foreign; do
  rm -rf "$scratch/data-$damage"
  mkdir -p "$scratch/data-$damage/ghosts"
  case $damage in
    cut) head -c 300 "$scratch/good.ghost" ;;
    header) { echo 'vorlan-drive ghost 1'; echo '{"format": 7'; tail -c +60 "$scratch/good.ghost"; } ;;
    foreign) sed '2s/"content":"[0-9a-f]*"/"content":"0000"/' "$scratch/good.ghost" ;;
  esac >"$scratch/data-$damage/ghosts/Default-2-Runner.ghost"
  case $damage in
    cut) why="it holds" ;;
    header) why="its header is damaged" ;;
    foreign) why="it was made for other content" ;;
  esac
  run "damaged-$damage" "$to_level_2
expect log \"is left out: $why\"
autodrive 300
frames 150
expect shown \"/Canvas/Level Complete\"
expect log \"Ghost kept\"
" --headless --seed 7 --data-dir "$scratch/data-$damage" --script -
  expect_code 0 "a $damage ghost file (out: $(printf '%s\n' "$out" | grep -E 'FAIL|ghost' | head -5))"
  cmp -s "$scratch/data-$damage/ghosts/Default-2-Runner.ghost" "$scratch/good.ghost" ||
    fail "the $damage file is replaced by the new ghost"
done

# Off in the settings: no ghost.
mkdir -p "$scratch/off"
printf '{"ghosts": 0}\n' >"$scratch/off/settings.json"
run off "$to_level_2
autodrive 300
frames 150
expect shown \"/Canvas/Level Complete\"
expect hidden \"/Canvas/Level Complete/Race Ghost\"
" --headless --seed 7 --data-dir "$scratch/off" --script -
expect_code 0 "ghosts off"
[ ! -e "$scratch/off/ghosts" ] || fail "a ghost was kept with ghosts off"
finish
