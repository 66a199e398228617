# The touch controls in the real window under Xvfb, pressed by the script's finger commands (SDL
# touch events, read as a touch screen's are). As on a phone (--platform android) they show from
# the start, and level 1 of the shipped game is won by touch alone (a Bullet fired by FIRE on the
# way): the tutorial's buttons tapped,
# the throttle held by one finger while another taps the steering. On a desktop they stay hidden
# until a touch is seen.
source "$(dirname "$0")/common.sh" "$@"
here="$(dirname "$0")"
window_setup Xvfb

# Canvas points (the window fills the 1280x720 screen, y from the top) of the controls and of the
# tutorial's button.
gas="1160 550" left="120 570" right="310 570" auto="1160 375" fire="970 395" got_it="1030 592"
tap() { printf 'finger down %s %s\nframes 2\nfinger up %s\nframes 2\n' "$1" "${2:-0}" "${2:-0}"; }
to_level_1() {
  printf 'frames 2\nclick /Canvas/PrivacyPanel/AcceptButton\nwait 3.5\nclick /Canvas/Play\nframes 1\n'
  printf 'click /Canvas/List/Modes/Default\nframes 1\nclick /Canvas/List/Levels/1\nwait 3.5\n'
  printf 'click /Canvas/Play\nwait 3.5\nexpect screen GamePlay\nframes 30\n'
}
{
  to_level_1
  printf 'expect shown "/Canvas/Touch Controls/Throttle"\n'
  printf 'expect shown "/Canvas/Touch Controls/Left"\n'
  # FIRE fires one Bullet (a new game owns 10).
  printf 'expect text /Canvas/HUD/Bullets "Bullets 10"\n'
  tap "$fire"
  printf 'expect text /Canvas/HUD/Bullets "Bullets 9"\nexpect log Shot\n'
  tap "$got_it"
  printf 'expect hidden "/Canvas/Tutorial/Message 1"\nwait 3.1\n'
  tap "$got_it"
  printf 'expect hidden "/Canvas/Tutorial/Message 2"\n'
  printf 'finger down %s 1\nframes 60\ndump\n' "$gas"
  # Steering while the throttle is held: a short tap to the left, then one back to the right.
  printf 'finger down %s 2\nframes 10\nfinger up 2\nframes 90\ndump\n' "$left"
  printf 'finger down %s 2\nframes 6\nfinger up 2\n' "$right"
  printf 'frames 300\nfinger up 1\nframes 60\n'
  printf 'expect shown "/Canvas/Level Complete"\nexpect hidden "/Canvas/Level Failed"\n'
} >"$scratch/win.txt"
in_xvfb timeout 150 "$exe" --platform android --seed 7 \
  --data-dir "$scratch/win" --content "$here/../../content" --script "$scratch/win.txt" \
  >"$scratch/win.out" 2>&1
code=$?
out=$(cat "$scratch/win.out")
err=""
expect_code 0 "level 1 won by touch"
# The car's x and z with the throttle held, then after the tap to the left: it drove forwards
# (+Z) and the tap turned it to its left (+X).
mapfile -t at < <(printf '%s\n' "$out" |
  sed -n 's/.*"vehicle":{"path":"[^"]*","position":\[\([^,]*\),[^,]*,\([^]]*\)\].*/\1 \2/p')
if [ "${#at[@]}" -ne 2 ]; then
  fail "expected two vehicle positions: $out"
else
  awk -v a="${at[0]}" -v b="${at[1]}" 'BEGIN {
    split(a, p0, " "); split(b, p1, " ")
    if (p0[2] < 1) { print "the held throttle did not drive the car: " a; exit 1 }
    if (p1[1] - p0[1] < 0.2) { print "the tap on Left did not steer: " a " / " b; exit 1 }
  }' || fail "touch drives the car: ${at[*]}"
fi

# A desktop run: hidden until a finger touches the screen anywhere. Then a tap on AUTO drives the
# car with no finger held.
{
  to_level_1
  printf 'expect hidden "/Canvas/Touch Controls/Throttle"\n'
  tap "640 300" 3
  printf 'expect shown "/Canvas/Touch Controls/Throttle"\n'
  printf 'expect shown "/Canvas/Touch Controls/Auto Throttle"\n'
  tap "$got_it"
  printf 'wait 3.1\n'
  tap "$got_it"
  tap "$auto" 4
  printf 'frames 120\ndump\n'
} >"$scratch/desktop.txt"
in_xvfb timeout 150 "$exe" --seed 7 --data-dir "$scratch/desktop" \
  --content "$here/../../content" --script "$scratch/desktop.txt" >"$scratch/desktop.out" 2>&1
code=$?
out=$(cat "$scratch/desktop.out")
expect_code 0 "touch controls on a desktop"
z=$(printf '%s\n' "$out" | sed -n 's/.*"vehicle":{"path":"[^"]*","position":\[[^,]*,[^,]*,\([^]]*\)\].*/\1/p')
awk -v z="${z:-0}" 'BEGIN { exit !(z > 3) }' || fail "auto-throttle did not drive the car: z = $z"
finish
