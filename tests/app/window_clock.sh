# One clock for the window and headless: the window runs the game in the engine's fixed 1/60 s
# steps and draws between them, so the same script ends in the same dump lines, bit for bit, in a
# window and headless, also when drawing is slow (VD_DRAW_DELAY_MS: each drawn frame takes that
# much longer, so several steps run between two drawn frames).
source "$(dirname "$0")/common.sh" "$@"
here="$(cd "$(dirname "$0")" && pwd)"
exe=$(realpath "$exe")
window_setup Xvfb

content="$here/../content/window"
# The fixture's menu, its level driven, paused by its key, resumed by its button, braked.
{
  window_fixture_start
  cat <<'SCRIPT'
drive 1 0.2
frames 60
key down P
frames 1
key up P
frames 20
click "/Canvas/Pause Menu/Resume"
drive 0.7 -0.4 0.2
frames 90
dump
drive 0 0 1
frames 60
dump
SCRIPT
} >"$scratch/play.txt"

"$exe" --headless --seed 7 --data-dir "$scratch/headless" --content "$content" \
  --script "$scratch/play.txt" >"$scratch/headless.out" 2>&1
code=$?
out=$(cat "$scratch/headless.out")
err=""
grep '^{' "$scratch/headless.out" >"$scratch/headless.dump"
expect_code 0 "headless"
[ "$(grep -c . "$scratch/headless.dump")" -eq 2 ] || fail "headless: two dump lines, got: $out"
grep -q '"speed":[1-9]' "$scratch/headless.dump" || fail "the car never moved: $out"

for delay in 0 100; do
  name=window-$delay
  in_xvfb env VD_DRAW_DELAY_MS=$delay "$exe" --seed 7 \
    --data-dir "$scratch/$name" --content "$content" --script "$scratch/play.txt" \
    >"$scratch/$name.out" 2>"$scratch/$name.err"
  code=$?
  out=$(cat "$scratch/$name.out")
  err=$(cat "$scratch/$name.err")
  expect_code 0 "the window, $delay ms more a drawn frame"
  expect_lines '^\[info\] Window: 1280x720' 1 "a window ($delay ms)"
  grep '^{' "$scratch/$name.out" >"$scratch/$name.dump"
  cmp -s "$scratch/headless.dump" "$scratch/$name.dump" ||
    fail "the window ($delay ms) ended elsewhere: $(diff "$scratch/headless.dump" "$scratch/$name.dump")"
  # Every step ran; when slowed, far fewer frames were drawn than steps ran.
  line=$(grep -oE 'Window: [0-9]+ steps, [0-9]+ frames drawn' "$scratch/$name.out")
  steps=$(sed -E 's/Window: ([0-9]+) steps.*/\1/' <<<"$line")
  drawn=$(sed -E 's/.* ([0-9]+) frames drawn/\1/' <<<"$line")
  [ "${steps:-0}" -eq 308 ] || fail "the window ($delay ms) ran ${steps:-no} steps, not 308: $out"
  if [ "$delay" -gt 0 ]; then
    [ "${drawn:-999}" -le 120 ] || fail "slowed, the window still drew ${drawn:-?} frames"
  fi
done
finish
