# The real window under Xvfb, driven by playtest scripts: the shipped game's consent panel, then
# the window fixture's splash, menu and level. Each screenshot must show the screen as laid out:
# many colours (not a blank or black window) and the UI elements' colours where their layout
# rectangles put them.
source "$(dirname "$0")/common.sh" "$@"
here="$(cd "$(dirname "$0")" && pwd)"
exe=$(realpath "$exe")
window_setup Xvfb

window() {
  in_xvfb "$exe" "$@"
}

# play_shipped NAME: the shipped game in the window on a first run in its own data folder, playing
# the script in $play; sets code and out.
play_shipped() {
  window --data-dir "$scratch/$1" --content "$here/../../content" --seed 7 --script - \
    <<<"$play" >"$scratch/$1.out" 2>&1
  code=$?
  out=$(cat "$scratch/$1.out")
}

# check FILE MIN_COLOURS [X,Y=R,G,B ...]: see png_check.py.
check() {
  [ -s "$1" ] || { fail "no screenshot $1"; return; }
  python3 "$here/png_check.py" "$@" || fail "screenshot $1 does not show the screen"
}

# The shipped game: the consent panel on the first run, its Accept button where its rectangle is.
read -r -d '' play <<SCRIPT
frames 2
expect shown /Canvas/PrivacyPanel
screenshot $scratch/shipped-splash.png
click /Canvas/PrivacyPanel/AcceptButton
frames 200
expect screen MainMenu
screenshot $scratch/shipped-menu.png
click /Canvas/Play
frames 2
expect screen ModeSelection
screenshot $scratch/shipped-mode.png
click /Canvas/List/Modes/Default
frames 2
expect screen LevelSelection
screenshot $scratch/shipped-level.png
click /Canvas/List/Levels/1
wait 3.5
expect screen PlayerSelection
screenshot $scratch/shipped-vehicle.png
click /Canvas/Play
wait 3.5
expect screen GamePlay
autodrive 2
screenshot $scratch/shipped-game.png
SCRIPT
play_shipped shipped
err=""
expect_code 0 "the shipped game in the window"
expect_lines '^\[info\] Window: 1280x720 with ' 1 "the window opened"
# Accept (green) right of centre, Privacy Policy (slate) left, the panel around them.
check "$scratch/shipped-splash.png" 8 700,480=51,153,77 330,480=64,77,102 220,560=20,25,35
# Then each of its screens on the road to level 1. The menu: Play, Store, Reset, the calendar
# panel with day 1 bright and its Claim! badge, the later days dimmed. The modes one under another, Default chosen first, Endless dimmed by its lock mark; the levels side by side, 01 open, 02
# locked (dimmed by its lock mark) with its watch-ad badge. The vehicle screen: Play, a rating bar, the red car. The level:
# the sky, the health bar, the pause button, the minimap under it (its frame, the car's marker
# and above it the goal's, level 1's gate), the objective's panel at the top left (no OK: it fades),
# the tutorial's message along the bottom with its Next; between them the road, the car and the
# grass in view, no panel over the middle of the screen.
check "$scratch/shipped-menu.png" 8 500,215=51,153,76 480,330=64,76,102 780,645=178,64,51 \
  170,500=24,30,43 40,180=51,61,82 245,182=204,153,38 290,445=34,41,57
check "$scratch/shipped-mode.png" 8 480,175=51,102,153 480,300=17,25,36
check "$scratch/shipped-level.png" 8 200,220=51,102,153 356,320=17,25,36 460,215=204,153,38
check "$scratch/shipped-vehicle.png" 8 1040,640=51,153,76 960,240=51,153,76 560,520=178,43,44
check "$scratch/shipped-game.png" 20 1275,75=177,206,237 1190,20=64,76,102 1060,285=50,52,60 \
  1155,250=77,191,255 1155,210=255,51,38 100,700=77,77,84 \
  100,40=76,178,255 40,80=24,30,40 128,178=24,30,40 200,560=23,29,38 965,610=51,153,76 \
  640,350=223,58,60 360,200:920,330!=23,29,38 320,330:550,540!=23,29,38 \
  730,330:960,540!=23,29,38

# A level against the clock (level 2, opened by a rewarded video): the countdown at the top, clear
# of the objective's panel, and the middle of the screen free as on level 1.
read -r -d '' play <<SCRIPT
frames 2
click /Canvas/PrivacyPanel/AcceptButton
frames 200
click /Canvas/Play
frames 2
click /Canvas/List/Modes/Default
frames 2
ad ready rewarded default yes
click "/Canvas/List/Levels/2/Watch Ad"
ad complete
click /Canvas/List/Levels/2
wait 3.5
click /Canvas/Play
wait 3.5
expect screen GamePlay
expect shown /Canvas/Timer
expect shown "/Canvas/Objective Panel"
wait 1
screenshot $scratch/shipped-countdown.png
SCRIPT
play_shipped countdown
expect_code 0 "a level against the clock in the window"
check "$scratch/shipped-countdown.png" 20 588,40=255,255,255 540,12:740,30!=23,29,38 \
  40,80=24,30,40 128,178=24,30,40 640,350=223,58,60 360,200:920,330!=23,29,38 \
  320,330:550,540!=23,29,38 730,330:960,540!=23,29,38

# The window fixture: every element kind and every primitive, then a level to drive.
# A fake desktop opener records its arguments, one a line.
mkdir -p "$scratch/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$scratch/opened" >"$scratch/bin/xdg-open"
chmod +x "$scratch/bin/xdg-open"
read -r -d '' play <<SCRIPT
frames 2
screenshot $scratch/splash.png
click /Canvas/PrivacyPanel/Privacy
click /Canvas/PrivacyPanel/Accept
frames 40
expect screen MainMenu
screenshot $scratch/menu.png
click /Canvas/Menu/Play
frames 30
expect screen GamePlay
drive 1 0
frames 90
screenshot $scratch/level.png
key down P
frames 1
expect shown "/Canvas/Pause Menu"
screenshot $scratch/paused.png
SCRIPT
(cd "$scratch" && PATH="$scratch/bin:$PATH" window --data-dir "$scratch/fixture" \
  --content "$here/../content/window" --script - --screenshot "$scratch/last.png" \
  <<<"$play" >"$scratch/fixture.out" 2>&1)
code=$?
out=$(cat "$scratch/fixture.out")
err=""
expect_code 0 "the window fixture"
expect_lines '^\[error\]' 0 "no error line"
# The address reached the opener whole, as one argument, and no shell ran what is in it.
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$scratch/opened" ] && break; sleep 0.2; done
# Only characters a URI may hold reach the opener (others are refused): these are enough for a shell.
want="https://vorlan.example/privacy?q=\$(touch\$IFS'pwned')&x=;id"
[ "$(cat "$scratch/opened" 2>/dev/null)" = "$want" ] ||
  fail "the opener got: $(cat "$scratch/opened" 2>/dev/null)"
[ ! -e "$scratch/pwned" ] || fail "a shell ran the address"
# Title text colour at the top, the consent panel and its Accept button.
check "$scratch/splash.png" 6 700,540=51,153,77 330,540=64,77,102 200,400=13,15,26
# Play (green), Shop not interactable (dimmed), the menu panel, the sky and the ground of the 3D
# view behind it, the fill bar's filled and empty parts, a white panel in a UI group of opacity 0.5
# over the ground; under the title, text blocks lined up left and right in the middle of their
# box, and one at the top of its box.
check "$scratch/menu.png" 40 100,260=38,166,77 100,360=27,44,73 60,450=24,33,43 \
  700,160=170,200,238 640,680=80,149,66 90,512=255,153,25 370,512=51,51,51 1100,650=167,202,160 \
  10,180=230,26,26 10,140=168,199,237 1268,180=242,217,26 640,148=153,26,230 640,180=177,203,237
# The HUD over the 3D view: the health bar, the instruction panel, the pause button, the sky.
check "$scratch/level.png" 40 100,34=51,217,76 300,30=83,101,121 1240,50=64,77,115 \
  640,150=175,207,243
check "$scratch/paused.png" 40 450,480=13,15,26 540,430=38,166,77
check "$scratch/last.png" 40 450,480=13,15,26

# OpenAL's wave writer in place of a sound device: what the player would hear, as float samples
# in a WAV file (stereo, 44100 Hz). samples FILE prints the samples of its data chunk, one a line.
sound_to() {
  printf '[general]\ndrivers=wave\nchannels=stereo\nsample-type=float32\nfrequency=44100\n[wave]\nfile=%s\n' \
    "$1" >"$1.conf"
  echo "$1.conf"
}
read_samples='
import array, struct, sys
def samples(path):
    d = open(path, "rb").read()
    i = 12
    while i + 8 <= len(d):
        kind, n = d[i:i + 4], struct.unpack("<I", d[i + 4:i + 8])[0]
        if kind == b"data":
            body = d[i + 8:]
            a = array.array("f")
            a.frombytes(body[:len(body) // 4 * 4])
            return a
        i += 8 + n
    return array.array("f")
'

# The menu's music, looped at volume 0.3: a tone of amplitude 6000/32767 x 0.3, which OpenAL
# spreads over the two speakers at about 0.6 of its level (0.033).
printf 'frames 2\nclick /Canvas/PrivacyPanel/Accept\nframes 40\nexpect screen MainMenu\nframes 600\n' \
  >"$scratch/music.txt"
ALSOFT_DRIVERS=wave ALSOFT_CONF=$(sound_to "$scratch/audio.wav") window --data-dir "$scratch/music" \
  --content "$here/../content/window" --script "$scratch/music.txt" >"$scratch/music.out" 2>&1
code=$?
out=$(cat "$scratch/music.out")
expect_code 0 "music through the wave writer"
peak=$(python3 -c "$read_samples"'
print(max((abs(x) for x in samples(sys.argv[1])), default=0))' "$scratch/audio.wav" 2>/dev/null)
awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.031 && p < 0.035) }' ||
  fail "the music's peak is ${peak:-nothing}, expected about 0.033"

# The level's pause button holds every voice (silence in the file) and Resume lets them go on. The
# level's music plays at volume 0.5 (peak about 0.055), the menu's at 0.3: blocks of 1024 sample
# frames are named by their peak, and the level's music must go silent and come back.
cat >"$scratch/pause.txt" <<'PAUSE'
frames 2
click /Canvas/PrivacyPanel/Accept
frames 40
expect screen MainMenu
click /Canvas/Menu/Play
frames 30
expect screen GamePlay
frames 120
key down P
frames 1
key up P
expect shown "/Canvas/Pause Menu"
frames 300
key down Escape
frames 1
key up Escape
expect hidden "/Canvas/Pause Menu"
frames 300
PAUSE
ALSOFT_DRIVERS=wave ALSOFT_CONF=$(sound_to "$scratch/pause.wav") window --data-dir "$scratch/pause" \
  --content "$here/../content/window" --script "$scratch/pause.txt" >"$scratch/pause.out" 2>&1
code=$?
out=$(cat "$scratch/pause.out")
expect_code 0 "the audio pause through the wave writer"
runs=$(python3 -c "$read_samples"'
import itertools
a = samples(sys.argv[1])
def name(block):
    peak = max((abs(x) for x in block), default=0)
    return "S" if peak == 0 else "M" if 0.031 < peak < 0.035 else "L" if 0.052 < peak < 0.058 else "?"
names = "".join(name(a[i:i + 2048]) for i in range(0, len(a), 2048))
print(" ".join(k + str(len(list(g))) for k, g in itertools.groupby(names)))' "$scratch/pause.wav")
# The level's music, then at least 0.1 s of silence, then the level's music to the end (and
# perhaps the moment of silence as the window closes). A block the pause cuts through may peak
# below the music's: one such "?" is let pass at each turn.
[[ " $runs" =~ \ L[0-9]+(\ \?1)?\ S([0-9]+)(\ \?1)?\ L[0-9]+(\ \?1)?(\ S[0-9]+)?$ ]] &&
  [ "${BASH_REMATCH[2]}" -ge 4 ] ||
  fail "the pause does not hold the music, then let it go on: $runs"

# Without a sound device the game is silent, and plays on.
ALSOFT_DRIVERS=no-such-driver window --data-dir "$scratch/fixture" \
  --content "$here/../content/window" --script - <<<$'frames 30\nexpect screen SplashScreen\n' \
  >"$scratch/silent.out" 2>&1
code=$?
out=$(cat "$scratch/silent.out")
expect_code 0 "no sound device"
expect_lines '^\[info\] Sound is off: ' 1 "says the sound is off"

# Without a script the window runs on the wall clock until the player quits (here SIGTERM, which
# SDL turns into a quit, as closing the window does); the screenshot is taken then.
cat >"$scratch/quit.sh" <<'QUIT'
"$@" &
game=$!
sleep 3
kill -TERM "$game"
wait "$game"
QUIT
in_xvfb timeout 60 bash "$scratch/quit.sh" "$exe" \
  --data-dir "$scratch/clock" --content "$here/../content/window" \
  --screenshot "$scratch/clock.png" >"$scratch/clock.out" 2>&1
code=$?
out=$(cat "$scratch/clock.out")
expect_code 0 "the window runs until the player quits"
check "$scratch/clock.png" 6 700,540=51,153,77

# The road fixture: the generated road drawn like a model's parts, its surface, left kerb and
# centre line where the camera sees them, over the ground.
window --data-dir "$scratch/road" --content "$here/../content/road" --script - \
  <<<"frames 5"$'\n'"screenshot $scratch/road.png" >"$scratch/road.out" 2>&1
code=$?
out=$(cat "$scratch/road.out")
expect_code 0 "the road fixture"
expect_lines '^\[error\]' 0 "no error line in the road fixture"
check "$scratch/road.png" 8 720,330=61,61,67 640,340=187,39,40 790,370=255,255,255 \
  600,500=84,153,70 640,20=171,197,230

# The same without the surface's picture: one warning, and the surface in its own colour where the
# picture would be (not white).
cp -r "$here/../content/road" "$scratch/road-bare-content"
rm "$scratch/road-bare-content/textures/asphalt.png"
window --data-dir "$scratch/road-bare" --content "$scratch/road-bare-content" --script - \
  <<<"frames 5"$'\n'"screenshot $scratch/road-bare.png" >"$scratch/road-bare.out" 2>&1
code=$?
out=$(cat "$scratch/road-bare.out")
expect_code 0 "the road fixture without its surface's picture"
expect_lines 'cannot read the texture textures/asphalt.png' 1 "one warning for the missing picture"
check "$scratch/road-bare.png" 8 720,330=67,69,76 640,340=187,39,40

# The terrain fixture, the car at the road's foot: the ground drawn like a model's parts, grass (its
# picture as it is, not paled by a colour) on both sides of the road and on past its foot (no hole where the road starts), the road on it, the
# rocky peak on the skyline.
window --data-dir "$scratch/terrain" --content "$here/../content/terrain" --script - \
  <<<"frames 120"$'\n'"screenshot $scratch/terrain.png" >"$scratch/terrain.out" 2>&1
code=$?
out=$(cat "$scratch/terrain.out")
expect_code 0 "the terrain fixture"
expect_lines '^\[error\]' 0 "no error line in the terrain fixture"
check "$scratch/terrain.png" 8 200,400=79,131,51 1100,300=80,131,53 640,600=79,131,49 \
  560,300=67,67,73 640,20=171,205,242 360,135=145,150,156

# Headless runs refuse a screenshot before anything plays.
run headless '' --headless --data-dir "$scratch/fixture" --screenshot "$scratch/no.png"
expect_code 2 "--screenshot with --headless"
finish
