# Level 2 of the gameplay fixture won by driving through its three flags (the instruction and the
# direction arrow moving on each time), then a coin picked up and saved at once; and a second run,
# on a copy of the fixture whose HealthReductionOutOF100 makes one hit enough, lost by driving
# into the barrier in front of the start.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../content/gameplay"
data="$scratch/data"
save="$data/SavedGame.json"
flags="/Default Mode/Finish Points"

read -r -d '' play <<'EOF2'
frames 1
click /Canvas/PrivacyPanel/Accept
frames 2
expect screen GamePlay
ad ready interstitial default yes
call /GameController Vorlan_GameController.NextLevel
frames 1
expect screen GamePlay
expect text /Canvas/Instruction "Drive to the first flag"
frames 1
dump
touch "/Default Mode/Finish Points/L2 Flag 1"
expect text /Canvas/Instruction "Drive to the second flag"
expect hidden "/Default Mode/Finish Points/L2 Flag 1"
expect shown "/Default Mode/Finish Points/L2 Flag 2"
dump
touch "/Default Mode/Finish Points/L2 Flag 2"
expect text /Canvas/Instruction "Drive to the last flag"
expect shown "/Default Mode/Finish Points/L2 Flag 3"
dump
touch "/Default Mode/Finish Points/L2 Flag 3"
expect hidden "/Default Mode/Finish Points/L2 Flag 3"
expect coins 30
expect text "/Canvas/Level Complete/Reward" 30
frames 90
expect shown "/Canvas/Level Complete"
frames 120
expect log "Init Ad:---- Game Play - Level : 2"
# The coin pays 50 and saves the record, the level's reward with it.
touch "/Default Mode/Level 2/Coin Spot 1/Coin/Pickup"
expect coins 80
dump
EOF2
run win "$play"$'\n' --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "level 2 won by its flags"
# One dump per flag, and the last one after the win.
for pair in 1:1 2:1 3:2; do
  flag=${pair%:*}
  expect_lines "\"arrow\":\\{\"shown\":true,\"target\":\"$flags/L2 Flag $flag\"" "${pair#*:}" \
    "the arrow's target on flag $flag"
done
expect_lines '^\[info\] Reward # 0-> 30 Coins$' 1 "the 50-100 tier once"
expect_lines '^\[info\] Init Ad:---- Game Play - Level : 2$' 1 "one ad after the win"
expect_lines '"CurrentLevel":2,"CurrentPlayer":1,"GameStatus":"","Objectives":0' 1 "won"
expect_lines '^\[(warning|error)\]' 0 "no fault in the fixture's level 2"
grep -q '"Coins": 80' "$save" || fail "the coin and the reward are saved: $(cat "$save")"

# Second run on a copy whose hits cost 95 of the bar: the first hit leaves it below 10.
copy="$scratch/content"
cp -r "$content" "$copy"
sed -i 's/"HealthReductionOutOF100": 10,/"HealthReductionOutOF100": 95,/' "$copy/screens/GamePlay.json"
grep -q '"HealthReductionOutOF100": 95,' "$copy/screens/GamePlay.json" || fail "the copy's reduction"
read -r -d '' crash <<'EOF2'
frames 3
expect screen GamePlay
expect coins 80
call /GameController Vorlan_GameController.NextLevel
frames 2
expect text /Canvas/Instruction "Drive to the first flag"
# Level 2 starts facing the barrier.
drive 1 0
frames 240
expect log faild
expect text "/Canvas/Level Failed/Reason/Text" "Time is up"
frames 60
expect shown "/Canvas/Level Failed"
expect shown "/Canvas/Level Failed/Reason"
dump
EOF2
run crash "$crash"$'\n' --headless --data-dir "$data" --content "$copy" --script -
expect_code 0 "level 2 lost by damage"
expect_lines '^\[info\] faild$' 1 "the health bar fell below 10 once"
expect_lines '"GameStatus":"Loose","Objectives":3' 1 "lost with its objectives open"
expect_lines '^\[(warning|error)\]' 0 "no fault"
grep -q '"Coins": 80' "$save" || fail "the coins stay saved: $(cat "$save")"
finish
