# Three starts of the shipped game on one data folder: a new game that waits on the consent
# panel, a load that moves on after 3 seconds, and a reset after the coins were edited by hand.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../../content"
data="$scratch/data"
save="$data/SavedGame.json"

run first $'frames 600\nexpect screen SplashScreen\nexpect shown /Canvas/PrivacyPanel\n' \
  --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "the first run waits for consent"
expect_lines "^\[info\] New Game Creation Successful --> $save\$" 1 "a new game"
expect_lines 'Game Load Successful' 0 "nothing loaded"
[ -f "$save" ] || fail "the first run writes $save"

run second $'frames 180\nexpect screen SplashScreen\nexpect hidden /Canvas/PrivacyPanel\nframes 1\nexpect screen MainMenu\n' \
  --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "the second run moves on after 3 seconds"
expect_lines "^\[info\] Game Load Successful --> $save\$" 1 "the load"
expect_lines '^\[warning\]' 0 "no warning"

sed -i 's/"Coins": 0/"Coins": 5000/' "$save"
run third $'frames 1\nexpect coins 0\n' --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "the third run resets the edited file"
expect_lines '^\[warning\] Save file modification detected, Resetting your progress !$' 1 "the warning"
expect_lines "^\[info\] Game Load Successful --> $save\$" 1 "then the success line"
grep -q '"Coins": 0' "$save" || fail "the file holds 0 coins again"
finish
