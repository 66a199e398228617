# A player's input in the real window under Xvfb: xdotool clicks the consent panel's Accept and
# the menu's Play with the mouse, then holds the Up arrow; the car in the level drives off. The
# run is recorded (--record, and F9 saves the drive so far), and the recording replays headless to
# the same end. Then a game controller (SDL's virtual one, through the script's pad commands)
# plays the same way.
source "$(dirname "$0")/common.sh" "$@"
here="$(dirname "$0")"
window_setup Xvfb xdotool

# The player's part, run inside the X server once the game's window is up: canvas points of the
# buttons (the window fills the 1280x720 screen), with pauses for the screens to load.
cat >"$scratch/player.sh" <<'PLAYER'
set -u
exe=$1
shift
"$exe" "$@" &
game=$!
wid=$(timeout 30 xdotool search --sync --name 'Vorlan Drive' | head -n 1)
[ -n "$wid" ] || { kill "$game"; exit 1; }
sleep 0.5
xdotool mousemove --window "$wid" 820 540 click 1
sleep 1
xdotool mousemove --window "$wid" 230 260 click 1
sleep 1
xdotool keydown Up
sleep 2
xdotool keyup Up
sleep 0.5
xdotool key F9
sleep 0.5
# The player quits (as the window's close does); the recording ends with where the car is.
kill -TERM "$game"
wait "$game"
PLAYER

# More frames than the player's few seconds on any machine: the player quits before they end.
printf 'frames 6000\n' >"$scratch/play.txt"
in_xvfb timeout 120 bash "$scratch/player.sh" "$exe" \
  --data-dir "$scratch/data" --content "$here/../content/window" --script "$scratch/play.txt" \
  --record "$scratch/mouse.txt" >"$scratch/input.out" 2>&1
code=$?
out=$(cat "$scratch/input.out")
err=""
expect_code 0 "clicks reach the buttons"
# The drive's end: the recording's last line, the dump line of the frame the player quit on.
end=$(sed -n 's/^# result //p' "$scratch/mouse.txt" 2>/dev/null)
grep -q '^{"screen":"GamePlay"' <<<"$end" || fail "the drive did not end in the level: $end ($out)"
# The car starts at the origin facing +Z; held Up drives it forwards.
z=$(printf '%s\n' "$end" | sed -n 's/.*"vehicle":{"path":"\/Car","position":\[[^,]*,[^,]*,\([^]]*\)\].*/\1/p')
[ -n "$z" ] || fail "no vehicle in the drive's end: $end"
awk -v z="${z:-0}" 'BEGIN { exit !(z > 3) }' || fail "the car did not drive forwards: z = $z"
# The mouse's presses by the buttons' paths, the held Up as the car's input; F9's copy of the
# drive so far in the data folder.
rec=$(cat "$scratch/mouse.txt" 2>/dev/null)
for want in '^click /Canvas/PrivacyPanel/Accept$' '^click /Canvas/Menu/Play$' '^key down Up$' \
  '^drive 1 0 0 0$' '^key up Up$' '^drive 0 0 0 0$'; do
  grep -qE -- "$want" <<<"$rec" || fail "the recording has no line $want: $rec"
done
saved=$(find "$scratch/data" -name 'Recording *.txt' | head -n 1)
[ -n "$saved" ] || fail "F9 saved no recording: $out"
expect_lines '^\[info\] Recording of the drive so far: ' 1 "F9's log line"
[ -z "$saved" ] || [ "$(head -n 8 "$saved")" = "$(head -n 8 "$scratch/mouse.txt")" ] ||
  fail "F9's recording starts otherwise than --record's: $(head -n 8 "$saved")"
# Headless, the recording ends where the window did.
{ cat "$scratch/mouse.txt"; printf 'dump\n'; } >"$scratch/replay.txt"
"$exe" --headless --data-dir "$scratch/replayed" --content "$here/../content/window" \
  --script "$scratch/replay.txt" >"$scratch/replay.out" 2>&1
code=$?
expect_code 0 "the mouse and keyboard recording replays headless"
grep -q '^\[info\] Replay: ended as recorded' "$scratch/replay.out" ||
  fail "the replay did not end as recorded: $(cat "$scratch/replay.out")"
[ "$(grep '^{' "$scratch/replay.out")" = "$end" ] ||
  fail "headless ended elsewhere: $(grep '^{' "$scratch/replay.out")"

# The game controller: the d-pad moves the focus over the pressable buttons in drawing order and A
# presses the focused one; the right trigger drives and the left stick steers.
pad_press() { printf 'pad button %s down\nframes 1\npad button %s up\n' "$1" "$1"; }
{
  printf 'frames 2\nclick /Canvas/PrivacyPanel/Accept\nframes 40\nexpect screen MainMenu\n'
  printf 'pad attach\nexpect log Game controller: Virtual controller\n'
  # The menu's only pressable button is Play.
  pad_press dpdown
  pad_press a
  printf 'frames 30\nexpect screen GamePlay\n'
  printf 'frames 30\ndump\npad axis righttrigger 1\nframes 90\ndump\n'
  printf 'pad axis leftx 1\nframes 60\ndump\npad axis leftx 0\npad axis righttrigger 0\n'
  # The pause button first; once its panel is up, Resume comes after it.
  pad_press dpdown
  pad_press a
  printf 'expect shown "/Canvas/Pause Menu"\n'
  pad_press dpdown
  pad_press a
  printf 'expect hidden "/Canvas/Pause Menu"\n'
} >"$scratch/pad.txt"
in_xvfb timeout 120 "$exe" --data-dir "$scratch/pad" \
  --content "$here/../content/window" --script "$scratch/pad.txt" >"$scratch/pad.out" 2>&1
code=$?
out=$(cat "$scratch/pad.out")
expect_code 0 "the game controller presses the buttons"
# The car's x and z after standing, after the trigger, after the stick: at rest it stays, the
# trigger drives it forwards (+Z), the stick to the right turns it to its right (-X).
mapfile -t at < <(printf '%s\n' "$out" |
  sed -n 's/.*"vehicle":{"path":"\/Car","position":\[\([^,]*\),[^,]*,\([^]]*\)\].*/\1 \2/p')
if [ "${#at[@]}" -ne 3 ]; then
  fail "expected three vehicle positions: $out"
else
  awk -v a="${at[0]}" -v b="${at[1]}" -v c="${at[2]}" 'BEGIN {
    split(a, p0, " "); split(b, p1, " "); split(c, p2, " ")
    if (p0[2] > 0.1 || p0[2] < -0.1) { print "the car moved at rest: " a; exit 1 }
    if (p1[2] < 3) { print "the trigger did not drive the car: " b; exit 1 }
    if (p1[1] > 0.1 || p1[1] < -0.1) { print "the car turned with the stick at rest: " b; exit 1 }
    if (p2[1] > -1) { print "the stick did not steer the car: " c; exit 1 }
  }' || fail "the game controller drives the car: ${at[*]}"
fi

# A resized window keeps the canvas's aspect: 900x700 shows it 900x506, with black bars above and
# below.
cat >"$scratch/resize.sh" <<'RESIZE'
"$@" &
game=$!
wid=$(timeout 30 xdotool search --sync --name 'Vorlan Drive' | head -n 1)
[ -n "$wid" ] || { kill "$game"; exit 1; }
sleep 1
xdotool windowsize "$wid" 900 700
# Frames drawn at the new size, then the player quits; the screenshot is the last frame's.
sleep 2
kill -TERM "$game"
wait "$game"
RESIZE
in_xvfb timeout 120 bash "$scratch/resize.sh" "$exe" \
  --data-dir "$scratch/resize" --content "$here/../content/window" --frames 3000 \
  --screenshot "$scratch/resized.png" >"$scratch/resize.out" 2>&1
code=$?
out=$(cat "$scratch/resize.out")
expect_code 0 "a resized window"
size=$(python3 -c 'import struct,sys; print("%dx%d" % struct.unpack(">II", open(sys.argv[1], "rb").read()[16:24]))' "$scratch/resized.png")
[ "$size" = 900x700 ] || fail "the screenshot is $size, not the resized window's 900x700"
# Canvas points map onto the 900x700 picture by its own size: the top bar is black; Accept (at
# window row 476, left of its outlined label) is green.
python3 "$here/png_check.py" "$scratch/resized.png" 6 640,20=0,0,0 700,490=51,153,77 ||
  fail "the resized window does not keep the canvas's aspect"
finish
