# A save file edited between two runs is noticed and the progress reset: the first run earns 100
# coins, the file is given more by hand, and the second run starts again from nothing.
source "$(dirname "$0")/data_folder.sh" "$@"
play <<'SCRIPT' || { cat "$data/out"; exit 1; }
frames 2
click /Canvas/PrivacyPanel/AcceptButton
wait 3.5
ad ready rewarded default yes
click /Canvas/Rewards/Watch
ad complete
frames 2
expect coins 100
SCRIPT
grep -q '"Coins": 100' "$data/SavedGame.json" || { echo "no coins in the save file"; exit 1; }
sed -i 's/"Coins": 100/"Coins": 99999/' "$data/SavedGame.json"
play <<'SCRIPT' || { cat "$data/out"; exit 1; }
frames 2
expect log "Save file modification detected, Resetting your progress !"
wait 3.5
expect screen MainMenu
expect coins 0
SCRIPT
echo ok
