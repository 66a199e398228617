# The road from the splash to a level of the player's choice, through the executable: the menu
# (a daily reward), the mode list, the level list (a level opened by a rewarded video), the
# vehicle screen (a car bought) and the gameplay screen with the chosen mode, level and car. Then
# a second run that keeps what was bought and opened, and the back key on Android and desktop.
source "$(dirname "$0")/common.sh" "$@"
# The fixture's splash leads straight to its gameplay screen for the gameplay tests; here it leads
# to the menu.
content="$scratch/content"
cp -r "$(dirname "$0")/../content/gameplay" "$content"
sed -i 's/"NextScene": "GamePlay"/"NextScene": "MainMenu"/' "$content/screens/SplashScreen.json"
data="$scratch/data"
save="$data/SavedGame.json"

read -r -d '' play <<'EOF2'
frames 1
click /Canvas/PrivacyPanel/Accept
frames 2
expect screen MainMenu
expect hidden /Canvas/Help
expect hidden "/Canvas/Exit Dialogue"
expect log "Init Ad:---- Main Menu"
expect log "Banner Ad:---- Main Menu"
daily claim 1
expect coins 100
click /Canvas/Rate
expect log "Opening address https://store.example/details?id=com.vorlan.fixture"
click /Canvas/Play
frames 1
expect screen ModeSelection

# Default is open; Endless waits for a won level of Default.
expect text /Canvas/List/Modes/Default/Name Default
expect hidden "/Canvas/List/Modes/Default/lock status"
expect shown "/Canvas/List/Modes/Endless/lock status"
expect shown "/Canvas/List/Modes/Endless/watch Ad"
click /Canvas/List/Modes/Endless
click /Canvas/List/Modes/Default
frames 1
expect screen LevelSelection

# Level 1 is open, level 2 carries the watch-ad button; the video opens it.
expect text /Canvas/List/Levels/1/Number 01
expect text /Canvas/List/Levels/3/Number 03
expect hidden "/Canvas/List/Levels/1/lock status"
expect shown "/Canvas/List/Levels/2/lock status"
ad ready rewarded default yes
click "/Canvas/List/Levels/2/Watch Ad"
ad complete
expect log "Level Selection Call Back Give Rewards  2"
expect hidden "/Canvas/List/Levels/2/lock status"
expect shown "/Canvas/List/Levels/3/Watch Ad"
click /Canvas/List/Levels/2
expect shown /Canvas/Loading
wait 2.9
expect screen LevelSelection
wait 0.5
expect screen PlayerSelection

# The blue car costs 50 of the 100 coins; then the red one is chosen.
expect text /Canvas/Coins 100
expect shown "/Car Red"
expect hidden /Canvas/Previous
click /Canvas/Next
expect shown "/Car Blue"
expect hidden /Canvas/Next
expect text /Canvas/Price 50
click /Canvas/Play
click /Canvas/Buy
expect text "/Canvas/Buy Panel/Message" "Purchased Successfully"
expect coins 50
expect text /Canvas/Coins 50
click /Canvas/Previous
ad ready interstitial default yes
click /Canvas/Play
expect log "Init Ad:---- Loading Screen"
wait 2.9
expect screen PlayerSelection
wait 0.5
expect screen GamePlay
expect shown "/Default Mode/Finish Points/L2 Flag 1"
expect shown "/Car Red"
expect hidden "/Car Blue"
dump
EOF2

run first "$play"$'\n' --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "splash to level 2 with the red car"
expect_lines '"session":\{"CurrentMode":"Default","Initialized":true,"CurrentLevel":2,"CurrentPlayer":0,' \
  1 "the chosen mode, level and car"
expect_lines '^\[warning\] click /Canvas/List/Modes/Endless did nothing' 1 "a locked mode"
expect_lines '^\[warning\] click /Canvas/Play did nothing' 1 "a locked car"
expect_lines '^\[error\]' 0 "no fault on the road"
expect_lines '^\[info\] Level Selection Call Back Give Rewards  2$' 1 "one unlock"
grep -qzE '"UnlockedPlayers": \[\s*1\s*\]' "$save" || fail "the bought car is saved: $(cat "$save")"
grep -qzE '"ModeName": "Default",\s*"TotalLevels": 3,\s*"unlockedLevels": 2' "$save" ||
  fail "the opened level is saved: $(cat "$save")"

# Second run: the blue car is open and level 2 too; the menu's reset starts over.
read -r -d '' again <<'EOF2'
frames 3
expect screen MainMenu
click /Canvas/Play
frames 1
click /Canvas/List/Modes/Default
frames 1
expect hidden "/Canvas/List/Levels/2/lock status"
expect shown "/Canvas/List/Levels/3/Watch Ad"
click /Canvas/List/Levels/2
wait 3.5
expect screen PlayerSelection
click /Canvas/Next
expect hidden /Canvas/Buy
click /Canvas/Back
frames 1
click /Canvas/Back
frames 1
click /Canvas/Back
frames 1
expect screen MainMenu
click /Canvas/Reset
expect log "New Game Creation Successful --> "
expect coins 0
EOF2
run second "$again"$'\n' --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "what was bought and opened stays; the reset"
expect_lines '^\[error\]' 0 "no fault"
grep -qzE '"UnlockedPlayers": \[\]' "$save" || fail "the reset is saved: $(cat "$save")"
grep -qzE '"ModeName": "Default",\s*"TotalLevels": 3,\s*"unlockedLevels": 1' "$save" ||
  fail "the modes are whole again after the reset: $(cat "$save")"

# The back key opens the exit dialog on Android only; its Yes ends the run.
back=$'frames 3\nexpect screen MainMenu\nkey down Escape\nframes 2\ndump\n'
run desktop "$back" --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "desktop"
expect_lines '^\{"screen":"MainMenu"' 1 "desktop stays on the menu"
run android "$back"$'expect shown "/Canvas/Exit Dialogue"\nclick "/Canvas/Exit Dialogue/Yes"\nframes 5\nexpect screen Nowhere\n' \
  --headless --platform android --data-dir "$data" --content "$content" --script -
expect_code 0 "the exit dialog's Yes quits before the last line"
run desktop2 $'frames 3\nkey down Escape\nframes 2\nexpect shown "/Canvas/Exit Dialogue"\n' \
  --headless --data-dir "$data" --content "$content" --script -
expect_code 1 "no exit dialog on desktop"
finish
