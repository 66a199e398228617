# The window's title is the content's own (settings.json's windowTitle): a copy of the window
# fixture under another title opens a window of that name, and none of the shipped game's name.
source "$(dirname "$0")/common.sh" "$@"
here="$(dirname "$0")"
window_setup Xvfb xdotool

content="$scratch/content"
cp -r "$here/../content/window" "$content"
sed -i 's/"windowTitle": "Vorlan Drive"/"windowTitle": "Other Game"/' "$content/settings.json"
grep -qF '"windowTitle": "Other Game"' "$content/settings.json" || fail "the copy's title changed"

# Inside the X server: the game's windows by name once one is up, then the game is stopped.
cat >"$scratch/look.sh" <<'LOOK'
set -u
"$@" &
game=$!
other=$(timeout 30 xdotool search --sync --name '^Other Game$' | head -n 1)
shipped=$(xdotool search --name 'Vorlan Drive' | head -n 1)
kill "$game"
wait "$game"
[ -n "$other" ] || { echo "no window is named Other Game"; exit 1; }
[ -z "$shipped" ] || { echo "a window is named Vorlan Drive"; exit 1; }
echo "the window is named Other Game"
LOOK
in_xvfb timeout 120 bash "$scratch/look.sh" "$exe" \
  --data-dir "$scratch/data" --content "$content" --frames 1000000 >"$scratch/look.out" 2>&1
code=$?
out=$(cat "$scratch/look.out")
err=""
expect_code 0 "the window takes the content's title"
expect_lines '^the window is named Other Game$' 1 "the title"
finish
