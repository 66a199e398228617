# A drive recorded in the window replays headless to the same end: the window fixture's menu by
# a click, its level driven by a virtual game controller (throttle, steering, brake, handbrake),
# paused by the pad's Start (the P key) and resumed by a click, recorded with --record; the
# recording replays headless, on a fresh data folder, to the recorded end and the same dump line.
source "$(dirname "$0")/common.sh" "$@"
here="$(cd "$(dirname "$0")" && pwd)"
exe=$(realpath "$exe")
window_setup Xvfb

content="$here/../content/window"
{
  window_fixture_start
  cat <<'SCRIPT'
pad attach
pad axis righttrigger 1
frames 40
pad axis leftx -0.5
frames 20
pad axis leftx 0.3
pad button x down
frames 15
pad button x up
pad button y down
frames 10
pad button y up
pad axis leftx 0
pad button start down
frames 1
pad button start up
frames 10
expect shown "/Canvas/Pause Menu"
click "/Canvas/Pause Menu/Resume"
frames 30
pad axis righttrigger 0
frames 20
dump
SCRIPT
} >"$scratch/drive.txt"
in_xvfb "$exe" --seed 5 --data-dir "$scratch/window" \
  --content "$content" --script "$scratch/drive.txt" --record "$scratch/rec.txt" \
  >"$scratch/window.out" 2>&1
code=$?
out=$(cat "$scratch/window.out")
err=""
expect_code 0 "the drive in the window"
expect_lines '^\[info\] Window: 1280x720' 1 "a window"
rec=$(cat "$scratch/rec.txt")
# The pad's input as the game took it: the vehicle's input, the Start button as the P key.
for want in '^drive 1 0 0 0$' '^drive 1 -0\.[0-9]+ 0 0$' '^drive 1 0\.[0-9]+ 1 0$' \
  '^drive 1 0\.[0-9]+ 0 1$' '^key down P$' '^key up P$' '^click "/Canvas/Pause Menu/Resume"$' \
  '^# seed 5$'; do
  grep -qE -- "$want" <<<"$rec" || fail "the recording has no line $want: $rec"
done
grep -q '"speed":[1-9]' "$scratch/window.out" || fail "the car never moved: $out"

{ cat "$scratch/rec.txt"; printf 'dump\n'; } >"$scratch/replay.txt"
"$exe" --headless --data-dir "$scratch/headless" --content "$content" \
  --script "$scratch/replay.txt" >"$scratch/headless.out" 2>&1
code=$?
out=$(cat "$scratch/headless.out")
expect_code 0 "the replay headless"
expect_lines '^\[info\] Replay: ended as recorded' 1 "the replay's end"
diff <(grep '^{' "$scratch/window.out") <(grep '^{' "$scratch/headless.out") >/dev/null ||
  fail "headless ended elsewhere: $(diff <(grep '^{' "$scratch/window.out") <(grep '^{' "$scratch/headless.out"))"
finish
