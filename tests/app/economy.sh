# The economy fixture played through the executable: a rewarded video earns coins (and closes the
# offer wall), the store sells a good for them and refuses one the gems do not cover, the wallet
# follows while paused, and the tutorial finishes; a second run skips the finished tutorial and
# finds no video for the offer wall.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../content/economy"
data="$scratch/data"
save="$data/SavedGame.json"

read -r -d '' play <<'EOF_SCRIPT'
frames 1
click /Canvas/PrivacyPanel/Accept
frames 2
expect screen MainMenu
expect text /Canvas/Wallet/Coins 0
expect text "/Canvas/Wallet/List/Item Entry/Name" Nitro
expect text /Canvas/Store/Nitro/Price 50
expect text /Canvas/Store/Shield/Name Shield
expect shown "/Canvas/Tutorial/Buy something"
expect hidden "/Canvas/Tutorial/Well done"

# A video is ready before the offer wall's check, 2 s after the start.
ad ready rewarded default yes
frames 130
expect shown /Canvas/Offer/Panel

# The rewarded video for 100 coins; its completion also closes the offer wall.
click /Canvas/Rewards/Watch
expect coins 0
ad complete
frames 1
expect coins 100
expect text "/Canvas/Rewards/Message Box/Message" "100 Coins Added"
expect hidden /Canvas/Offer/Panel

# The store: Nitro for 50 coins (which is also the tutorial's first step); Shield needs 2 gems.
click /Canvas/Store/Nitro
expect text "/Canvas/Store/Message Box/Message" "Nitro Added Successfully"
expect coins 50
expect hidden "/Canvas/Tutorial/Buy something"
expect shown "/Canvas/Tutorial/Well done"
click /Canvas/Store/Shield
expect text "/Canvas/Store/Message Box/Message" "Not Enough Gems to buy Shield"

# The wallet follows within a second, also while paused; closing the store lets time run again.
time-scale 0
wait 1
expect text /Canvas/Wallet/Coins 50
expect text "/Canvas/Wallet/List/Item Entry/Amount" 3
expect shown "/Canvas/Tutorial/Well done"
click /Canvas/Store/Close
expect hidden /Canvas/Store

# The tutorial's timed step, then its end: 1 s later a star at the store.
frames 125
expect log "You Have Completed All Tutorials"
expect shown /Canvas/Tutorial/Finished
frames 61
expect shown /Canvas/Tutorial/Celebrate
expect shown /Star
dump
EOF_SCRIPT

run first "$play"$'\n' --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "a reward, a purchase and a tutorial"
expect_lines '^\[info\] Rewarded Ad:---- game rewards$' 1 "one video asked for"
expect_lines '^\[info\] Rewarded Video Completed !$' 1 "one reward paid"
expect_lines '^\[info\] Hide Banner Called ---------->$' 1 "the offer wall's completion"
expect_lines '^\[info\] You Have Completed All Tutorials$' 1 "the tutorial once"
expect_lines '^\[(warning|error)\]' 0 "no fault in the fixture"
expect_lines '"SessionAd":true' 1 "the session had its video"
expect_lines '"Coins":50,"Gems":0,' 1 "the balances in the live record"
grep -q '"Coins": 50' "$save" || fail "the purchase is saved: $(cat "$save")"
tr -d ' \n' <"$save" | grep -q '"ItemIdentifier":"Nitro","Amount":3' ||
  fail "the bought Nitro is saved: $(cat "$save")"
grep -q '"store tutorial": 1' "$data/settings.json" ||
  fail "the tutorial's run is counted: $(cat "$data/settings.json")"

# Second run: the tutorial hides itself; no video is ready for the offer wall; a video from the
# wall's own button pays no reward (none was asked for in this run).
read -r -d '' again <<'EOF_SCRIPT'
frames 3
expect screen MainMenu
expect hidden /Canvas/Tutorial
expect hidden "/Canvas/Tutorial/Buy something"
expect text /Canvas/Wallet/Coins 50
frames 130
expect hidden /Canvas/Offer/Panel
expect log "Rewarded Video Not Available !"
ad ready rewarded default yes
call /Canvas/Offer Vorlan_OfferWall.ShowRewardedVideo
ad complete
frames 1
expect coins 50
dump
EOF_SCRIPT
run second "$again"$'\n' --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "a second run"
expect_lines '^\[info\] Rewarded Ad:---- Rewarded Video$' 1 "the wall's own video"
expect_lines '^\[info\] Rewarded Video Completed !$' 1 "heard by the rewarded items"
expect_lines '^\[info\] You Have Completed All Tutorials$' 0 "the tutorial does not run again"
expect_lines '"SessionAd":true' 1 "the wall's video marks the session"
grep -q '"store tutorial": 1' "$data/settings.json" || fail "the count stays 1"
grep -q '"Coins": 50' "$save" || fail "nothing more paid: $(cat "$save")"
finish
