# The main menu's daily calendar over two runs on one data folder, the date set by script: day 1
# at once, day 2 refused the same day and claimed the next, a gap of days that keeps the place,
# then in a second run the state kept (in the save file: the settings file edited between the runs
# reopens nothing), a clock set back, and the coins, gems and bullets of the claims and the
# calendar's state in the save file.
source "$(dirname "$0")/data_folder.sh" "$@"
days="/Canvas/Daily Rewards"
message="/Canvas/Daily Rewards/Message Box/Message"
play <<SCRIPT || { cat "$data/out"; exit 1; }
daily date 2026-03-01
frames 2
click /Canvas/PrivacyPanel/AcceptButton
wait 3.5
expect screen MainMenu
expect text "$days/Day 1/Reward" 100 Coins
expect text "$days/Day 5/Reward" 10 Bullets
expect shown "$days/Day 1/Ready"
expect hidden "$days/Day 2/Ready"
expect hidden "$days/Message Box"
click "$days/Day 1"
expect text "$message" Day 1: 100 Coins claimed
expect shown "$days/Message Box"
expect shown "$days/Day 1/Claimed"
expect hidden "$days/Day 1/Ready"
expect coins 100
click "$days/Day 2"
expect text "$message" Day 2 opens tomorrow
expect hidden "$days/Day 2/Claimed"
click "$days/Day 1"
expect text "$message" Day 1 is already claimed
expect coins 100
daily date 2026-03-02
frames 1
expect shown "$days/Day 2/Ready"
click "$days/Day 2"
expect text "$message" Day 2: 200 Coins claimed
expect coins 300
# Three days later the next day in turn is day 3, not day 5.
daily date 2026-03-05
frames 1
click "$days/Day 5"
expect text "$message" Day 5 opens in 2 days
click "$days/Day 3"
expect text "$message" Day 3: 5 Gems claimed
expect coins 300
SCRIPT
# The calendar's keys of earlier versions, edited to say nothing is claimed.
python3 - "$data/settings.json" <<'EDIT' || exit 1
import json, sys
settings = json.load(open(sys.argv[1]))
settings.update(dailyRewardsClaimed=0, dailyRewardsDate=0)
json.dump(settings, open(sys.argv[1], "w"))
EDIT
play <<SCRIPT || { cat "$data/out"; exit 1; }
daily date 2026-03-05
frames 2
wait 3.5
expect screen MainMenu
expect shown "$days/Day 3/Claimed"
expect hidden "$days/Day 4/Ready"
click "$days/Day 4"
expect text "$message" Day 4 opens tomorrow
# The clock set back: nothing that day, the next day in turn on the day after it.
daily date 2026-02-20
frames 1
click "$days/Day 4"
expect text "$message" Day 4 opens tomorrow
daily date 2026-02-21
frames 1
click "$days/Day 4"
expect text "$message" Day 4: 400 Coins claimed
daily date 2026-02-22
frames 1
click "$days/Day 5"
expect text "$message" Day 5: 10 Bullets claimed
expect coins 700
SCRIPT
python3 - "$data/SavedGame.json" <<'CHECK' || exit 1
import json, sys
save = json.load(open(sys.argv[1]))
bullets = [item["Amount"] for item in save["items"] if item["ItemIdentifier"] == "Bullets"]
found = (save["Coins"], save["Gems"], bullets, save["dailyRewardsClaimed"], save["dailyRewardsDate"])
# Five days claimed, the last on 2026-02-22 (days since 1970-01-01).
if found != (700, 5, [20], 5, 20506):
    sys.exit(f"the save file holds coins, gems, bullets, days, date {found}, "
             "expected (700, 5, [20], 5, 20506)")
CHECK
echo ok
