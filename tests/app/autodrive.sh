# autodrive steers the played vehicle to each finish point of the level in turn, through the
# vehicle's input: the gameplay fixture's level 2 (three flags against a one-minute countdown) is
# won well within its time; autodrive S stops after S seconds; off the gameplay screen it fails.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../content/gameplay"

read -r -d '' to_level_2 <<'SCRIPT'
frames 1
click /Canvas/PrivacyPanel/Accept
frames 3
click "/Canvas/Tutorial/Message 1/OK"
frames 400
click "/Canvas/Level Complete/Next"
frames 1
expect text /Canvas/Timer 00:59
expect coins 70
SCRIPT

run win "$to_level_2"$'\nautodrive 50\ndump\nframes 120\nexpect shown "/Canvas/Level Complete"\nexpect shown "/Canvas/Level Complete/Next"\n' \
  --headless --data-dir "$scratch/win" --content "$content" --script -
expect_code 0 "level 2 won by autodrive"
expect_lines '"CurrentLevel":2,.*"GameStatus":"","Objectives":0' 1 "every flag reached"
# Stopped when the outcome began, long before its 50 s were up.
expect_lines '^\{"screen":"GamePlay","frame":[0-9]+,"game_time":(1[0-9]|[7-9])\.' 1 "stopped as the level ended"
expect_lines '"Coins":250' 1 "the level's reward paid"

run part "$to_level_2"$'\nautodrive 1\ndump\nexpect text /Canvas/Timer 00:58\nexpect hidden "/Canvas/Level Complete"\n' \
  --headless --data-dir "$scratch/part" --content "$content" --script -
expect_code 0 "a second of autodrive"
expect_lines '"frame":468,.*"Objectives":3' 1 "60 frames driven, no flag yet"
expect_lines '"vehicle":\{"path":"/Car Blue",[^}]*"speed":[1-9]' 1 "the car picks up speed"

run splash $'autodrive 1\n' --headless --data-dir "$scratch/splash" --content "$content" --script -
expect_code 1 "no level to drive on the splash"
expect_lines '^FAIL: 1: a gameplay controller / none on screen SplashScreen$' 1 "says why"
finish
