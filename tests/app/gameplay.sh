# The gameplay fixture played through the executable: level 1 won (rewards, unlock, win panel,
# ad), a further report after the win paying nothing, then level 2 lost to its countdown; and a
# second run that replays level 1 and unlocks nothing.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../content/gameplay"
data="$scratch/data"
save="$data/SavedGame.json"

read -r -d '' play <<'EOF'
# First run: the consent panel leads straight to the gameplay screen, level 1 of Default.
frames 1
click /Canvas/PrivacyPanel/Accept
frames 2
expect screen GamePlay
ad ready interstitial default yes
expect text /Canvas/Instruction "Follow the instructions"
expect shown "/Default Mode/Finish Points/L1 Finish"
frames 1
expect shown "/Canvas/Tutorial/Message 1"

# The tutorial's acknowledgement reports the objective 3 s later: the level is won.
click "/Canvas/Tutorial/Message 1/OK"
frames 179
expect coins 0
frames 1
expect coins 70
expect hidden "/Default Mode/Finish Points/L1 Finish"
expect text "/Canvas/Level Complete/Time Spent" 00:03
expect text "/Canvas/Level Complete/Reward" 20
expect hidden "/Canvas/Level Complete"
frames 89
expect hidden "/Canvas/Level Complete"
frames 1
expect shown "/Canvas/Level Complete"
expect shown "/Canvas/Level Complete/Next"
frames 120
expect log "Init Ad:---- Game Play - Level : 1"

# A further report after the win: nothing is paid, no second outcome.
call /GameController Vorlan_GameController.OnLevelCheck 0
frames 300
expect coins 70
dump

# Next level: level 2 against its one-minute countdown, lost on the tick that reaches 0.
click "/Canvas/Level Complete/Next"
frames 1
expect screen GamePlay
expect text /Canvas/Timer 00:59
expect shown "/Default Mode/Finish Points/L2 Flag 1"
expect text /Canvas/Instruction "Drive to the first flag"
frames 3539
expect text /Canvas/Timer 00:01
frames 1
expect text /Canvas/Timer 00:00
expect hidden "/Canvas/Level Failed"
expect text "/Canvas/Level Failed/Reason/Text" "Time is up"
frames 60
expect shown "/Canvas/Level Failed"
frames 120
expect log "Init Ad:---- Game Play - Level : 2"
expect coins 70
dump
EOF

run first "$play"$'\n' --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "a win, then a loss"
expect_lines '^\[info\] Reward # 0-> 50 Coins$' 1 "the first tier once"
expect_lines '^\[info\] Reward # 1-> 1 Other$' 1 "its second reward"
expect_lines '^\[info\] Reward # 0-> 20 Coins$' 1 "the second tier once"
expect_lines '^\[info\] Init Ad:---- Game Play - Level : 1$' 1 "one ad after the win"
expect_lines '^\[info\] Init Ad:---- Game Play - Level : 2$' 1 "one ad after the loss"
expect_lines '^\[info\] Hide Banner Called ---------->$' 2 "each start of the gameplay screen"
expect_lines '^\[(warning|error)\]' 0 "no fault in the fixture's levels"
expect_lines '"ads":\[\{"kind":"interstitial","network":"[^"]*","placement":"default"\}\],' 1 \
  "one request by the end of level 1"
expect_lines '"CurrentLevel":2,"CurrentPlayer":1,"GameStatus":"Loose"' 1 "level 2 lost"
grep -q '"unlockedLevels": 2' "$save" || fail "the unlock of level 2 is saved: $(cat "$save")"
grep -q '"Coins": 70' "$save" || fail "the rewards went with the unlock save: $(cat "$save")"

# Second run: consent given, so the splash moves on at once; replaying level 1 pays, unlocks
# nothing, and the outcome saves the coins before the panel shows.
run second $'frames 3\nexpect screen GamePlay\nframes 1\nclick "/Canvas/Tutorial/Message 1/OK"\nframes 400\nexpect shown "/Canvas/Level Complete"\nexpect coins 140\n' \
  --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "a replay of level 1"
expect_lines '^\[info\] Reward # 0-> 50 Coins$' 1 "paid again"
grep -q '"Coins": 140' "$save" || fail "the replay's rewards are saved: $(cat "$save")"
grep -q '"unlockedLevels": 2' "$save" || fail "nothing more unlocked: $(cat "$save")"
finish
