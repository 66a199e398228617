# The play command on a machine without a display: the shipped game's demo script takes the
# first run through the menus and wins level 1 by autodrive, printing its log, and ends by itself.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../../content"
data="$scratch/data"

DISPLAY= WAYLAND_DISPLAY= run demo "" --data-dir "$data" --content "$content"
expect_code 0 "the demo ends by itself"
expect_lines '^\[info\] The window is not available \(no display\); running headless$' 1 \
  "it says why there is no window"
expect_lines '^\[info\] Reward # 0-> ' 1 "level 1 is won and paid"
expect_lines '^Demo over on the screen GamePlay; ' 1 "it ends on the gameplay screen"
grep -q '"unlockedLevels": 2' "$data/SavedGame.json" 2>/dev/null ||
  fail "the win is saved: $(cat "$data/SavedGame.json" 2>/dev/null)"

# The window's libraries are a module loaded only for a window: the executable itself needs no SDL.
ldd "$exe" | grep -q 'libSDL2' && fail "the executable loads SDL at start: $(ldd "$exe")"
# Without its module beside it, a display does not help: it says why and plays headless.
mkdir -p "$scratch/bin"
cp "$exe" "$scratch/bin/"
exe="$scratch/bin/$(basename "$exe")"
DISPLAY=:0 run lone "" --data-dir "$scratch/lone" --content "$content" --frames 1
expect_code 0 "the lone executable runs"
expect_lines '^\[info\] The window is not available \(cannot load the window module: .*vorlan-drive-desktop\.so.*\); running headless$' 1 \
  "it names the missing module"

finish
