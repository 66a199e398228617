# --check-content --par on the gameplay fixture: each level driven by autodrive and its time
# printed against its limit; level 2's limit, far above autodrive's time, is a warning naming the
# field; Endless level 1, which has no objectives, cannot be driven: an error.
# Its limit brought into the band, level 2 is no longer warned of. The shipped levels are all won.
source "$(dirname "$0")/common.sh" "$@"
fixture="$(dirname "$0")/../content/gameplay"
t='screens/GamePlay.json: /GameController: Vorlan_GameController.gameModes'

run par '' --check-content --par --content "$fixture"
expect_code 1 "an unwinnable level is an error"
expect_lines '^Par: Default 1: autodrive [0-9.]+ s, no time limit$' 1 "level 1 won, untimed"
expect_lines '^Par: Default 2: autodrive ([89]|1[0-2])\.[0-9] s, limit 60 s \([0-9.]+ x\)$' 1 \
  "level 2 won in 8 to 12 s, against its minute"
expect_lines '^Par: Default 3: autodrive [0-9.]+ s, no time limit$' 1 "level 3 won"
expect_lines '^Par: Endless 1: autodrive cannot drive \(a current objective with a finish point: none shown\)' 1 \
  "the endless level not driven"
expect_lines "^\[warning\] $t\[0\]\.levels\[1\]\.Minutes: the time limit 60 s is [0-9.]+ times autodrive's [0-9.]+ s; keep it between 1\.2 and 1\.6 times" 1 \
  "level 2's limit warned of"
expect_lines "^\[error\] $t\[1\]\.levels\[0\]: autodrive cannot drive the level" 1 "the endless level's error"
expect_lines '^\[error\]' 1 "one error"

# Without --par the levels are not driven.
run plain '' --check-content --content "$fixture"
expect_lines '^Par:' 0 "no par lines without --par"

# Level 2 against 12 s: within 1.2 to 1.6 times autodrive's time, no warning of it.
cp -r "$fixture" "$scratch/band"
sed -i '79s/"Minutes": 1/"Minutes": 0/; 80s/"Seconds": 0/"Seconds": 12/' "$scratch/band/screens/GamePlay.json"
run band '' --check-content --par --content "$scratch/band"
expect_lines '^Par: Default 2: autodrive [0-9.]+ s, limit 12 s \(1\.[2-5][0-9] x\)$' 1 "level 2 in the band"
expect_lines "^\[warning\] $t\[0\]\.levels\[1\]\.Minutes" 0 "no warning of level 2"

# The shipped levels: every one won by autodrive (Default levels 2, 4, 5 and 6 within the band).
run shipped '' --check-content --par --content "$(dirname "$0")/../../content"
expect_code 0 "every shipped level won by autodrive"
expect_lines '^Par: (Default|Endless|Simulator) [0-9]+: autodrive [0-9.]+ s, ' "$(printf '%s\n' "$out" | grep -c '^Par:')" \
  "every level driven to a win"
expect_lines '^Par: Default 1: ' 1 "the tutorial level among them"
expect_lines ': 0 errors, [0-9]+ warnings$' 1 "no errors"
expect_lines "^\[warning\] levels/default/[2456]\.json" 0 "Default levels 2, 4, 5 and 6 in the band"

run needs '' --par --content "$fixture"
expect_code 2 "--par needs --check-content"
finish
