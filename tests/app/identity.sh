# Two games on one template side by side: the shipped content and a copy of it under another
# identity (settings.json's applicationId, windowTitle and dataFolder), played by one user. Each
# keeps its saves in its own data folder and never touches the other's; --data-dir still wins; a
# data folder name that is not one safe folder is refused before anything is written.
source "$(dirname "$0")/common.sh" "$@"
shipped="$(dirname "$0")/../../content"
other="$scratch/other-content"
cp -r "$shipped" "$other"
sed -i -e 's/"applicationId": "com.vorlan.drive"/"applicationId": "org.other.game"/' \
  -e 's/"windowTitle": "Vorlan Drive"/"windowTitle": "Other Game"/' \
  -e 's/"dataFolder": "vorlan-drive"/"dataFolder": "other-game"/' "$other/settings.json"
for field in '"applicationId": "org.other.game"' '"dataFolder": "other-game"'; do
  grep -qF "$field" "$other/settings.json" || fail "the copy's settings.json holds $field"
done

export HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg"
mkdir -p "$HOME"
first="$XDG_DATA_HOME/vorlan-drive"
second="$XDG_DATA_HOME/other-game"
# snapshot FOLDER: every file below it with its checksum.
snapshot() { (cd "$1" && find . -type f -exec sha256sum {} + | sort); }

# A new game on each: consent, then on the menu the first daily reward, and the rate button,
# which opens the store page of the game's own identifier.
days="/Canvas/Daily Rewards"
read -r -d '' play <<'EOF'
frames 2
click /Canvas/PrivacyPanel/AcceptButton
wait 3.5
expect screen MainMenu
expect coins 0
click "/Canvas/Daily Rewards/Day 1"
expect coins 100
click /Canvas/Rate
EOF

run shipped "$play" --headless --content "$shipped" --script -
expect_code 0 "the shipped game plays"
expect_lines "^\[info\] New Game Creation Successful --> $first/SavedGame.json\$" 1 \
  "the shipped game's save is in its data folder"
expect_lines "^\[info\] Opening address .*\?id=com\.vorlan\.drive\$" 1 "the shipped identifier"
before=$(snapshot "$first")

run other "$play" --headless --content "$other" --script -
expect_code 0 "the copy plays"
expect_lines "^\[info\] New Game Creation Successful --> $second/SavedGame.json\$" 1 \
  "the copy starts a new game of its own, in its own data folder"
expect_lines "^\[info\] Opening address .*\?id=org\.other\.game\$" 1 "the copy's identifier"
expect_lines "$first" 0 "the copy never names the shipped game's folder"
[ "$(snapshot "$first")" = "$before" ] || fail "the copy changed the shipped game's data folder"

# Each folder holds its own save; nothing else was made in the data home or the home folder.
[ "$(ls "$XDG_DATA_HOME" | tr '\n' ' ')" = "other-game vorlan-drive " ] ||
  fail "the data home holds only the two data folders: $(ls -A "$XDG_DATA_HOME")"
[ -z "$(ls -A "$HOME")" ] || fail "nothing is written in the home folder: $(ls -A "$HOME")"
for folder in "$first" "$second"; do
  [ -f "$folder/SavedGame.json" ] || fail "$folder holds a save"
done

# The shipped game again: its own save loads, with its own claim, untouched by the copy's runs.
run again $'frames 1\nexpect coins 100\n' --headless --content "$shipped" --script -
expect_code 0 "the shipped game starts again"
expect_lines "^\[info\] Game Load Successful --> $first/SavedGame.json\$" 1 "its save loads"
expect_lines '^\[warning\]' 0 "without a reset"
expect_lines "$second" 0 "the shipped game never names the copy's folder"

# --data-dir wins over the content's data folder.
others_before=$(snapshot "$second")
run given $'frames 1\nexpect coins 0\n' --headless --content "$other" \
  --data-dir "$scratch/given" --script -
expect_code 0 "the copy on a given data folder"
expect_lines "^\[info\] New Game Creation Successful --> $scratch/given/SavedGame.json\$" 1 \
  "--data-dir holds the save"
[ "$(snapshot "$second")" = "$others_before" ] || fail "--data-dir left the copy's folder alone"

# Without XDG_DATA_HOME the folder of that name is under ~/.local/share.
unset XDG_DATA_HOME
run home $'frames 1\n' --headless --content "$other" --script -
export XDG_DATA_HOME="$scratch/xdg"
expect_code 0 "the copy without XDG_DATA_HOME"
expect_lines "^\[info\] New Game Creation Successful --> $HOME/.local/share/other-game/SavedGame.json\$" \
  1 "the save under the home folder"

# A data folder name that would leave the data home: refused, naming the file and the field,
# before any folder is made.
bad="$scratch/bad-content"
cp -r "$other" "$bad"
sed -i 's/"dataFolder": "other-game"/"dataFolder": "..\/vorlan-drive"/' "$bad/settings.json"
run bad $'frames 1\n' --headless --content "$bad" --script -
expect_code 2 "an unsafe data folder name"
expect_lines "^\[error\] $bad/settings.json: dataFolder: must be one folder name" 1 \
  "the error names the file and the field"
expect_lines 'New Game|Game Load' 0 "nothing is loaded or saved"
[ ! -e "$scratch/vorlan-drive" ] || fail "no folder is made outside the data home"
finish
