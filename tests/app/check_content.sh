# vorlan-drive --check-content: the shipped content and the fixtures pass; a game with one fault
# of each kind fails with every fault named by file, object path and field.
source "$(dirname "$0")/common.sh" "$@"
contents="$(dirname "$0")/../content"
shipped="$(dirname "$0")/../../content"

# expect_fixed LINE: exactly one stdout line is LINE.
expect_fixed() {
  local n
  n=$(printf '%s\n' "$out" | grep -cxF -- "$1")
  [ "$n" -eq 1 ] || fail "$n lines read '$1', expected 1 (stdout: $out)"
}

for folder in "$shipped" "$contents/gameplay" "$contents/economy" "$contents/window" "$contents/road" "$contents/terrain"; do
  run passes '' --check-content --content "$folder"
  expect_code 0 "$folder passes"
  expect_lines '^\[error\]' 0 "$folder has no errors"
  expect_lines ': 0 errors, ' 1 "$folder: the count of errors"
done
# The shipped game checks clean: no warnings either.
run shipped '' --check-content --content "$shipped"
expect_lines ': 0 errors, 0 warnings$' 1 "the shipped content has no warnings"

run faults '' --check-content --content "$contents/unchecked"
expect_code 1 "a faulty game fails"
g='[error] screens/GamePlay.json: /GameController: Vorlan_GameController'
w='[warning] screens/GamePlay.json: /GameController: Vorlan_GameController'
# A level file that does not exist, is not JSON, or names an object the screen lacks: one error
# each, naming the file, the object path and the field, from the checker and at load alike.
level_faults=$(cat <<'LINES'
[error] screens/LevelFaults.json: /GameController: Vorlan_GameController.gameModes[0].levels[0]: missing file levels/faults/missing.json
[error] levels/faults/not-json.json: not valid JSON: [json.exception.parse_error.101] parse error at line 3, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal
[error] levels/faults/ghost.json: value.Objectives[0].FinishPoint: no object Ghost Flag in screens/LevelFaults.json
LINES
)
expected=$(cat <<LINES
[error] screens/SplashScreen.json: /Canvas/Accept: Button.interactable: expected true or false, found a whole number
[error] screens/SplashScreen.json: /Splash: Vorlan_SplashScreen.WaitTime: must be at least 0, found -1
[error] screens/SplashScreen.json: /Canvas/Bar: FillImage.fill: must be at most 1, found 1.5
[error] screens/SplashScreen.json: /Canvas/Calendar: DailyCalendar.days: holds 2 days, but settings.json gives 1 daily rewards
[error] screens/PlayerSelection.json: /PlayerSelection: Vorlan_PlayerSelection.Players[2].conditions[0].amount: must be at least 0, found -5
$g.EndlessObjects[0].Chance: must be at least 0, found -1
$g.GameWinDelay: must be at least 0, found -0.5
[error] levels/default/2.json: value.Seconds: must be at least 0, found -10
[error] levels/endless/1.json: value.RewardLevels[1].MaxTime: must be at most 100, found 120
$g.gameModes[0].levels: holds 2 levels, but the mode registry gives Default 3
$g.gameModes[0].modeSpawnPoints: Default Spawns has 1 child, fewer than the 2 levels of the mode Default
[error] levels/default/1.json: value.Objectives: No Objectives have been defined
[error] levels/default/2.json: value.Objectives[1].Instruction: the instruction is empty
[error] levels/endless/1.json: value.Objectives[0].FinishPoint: Bare Flag has no Objective, CheckPoint or PlayerTrigger, so reaching it reports nothing
[error] levels/default/2.json: value.RewardLevels: GiveReward is on but no reward tiers are defined
$g.RespawnPoints: Respawn Points has 1 child, fewer than the 2 levels of the largest mode
$g.Players: holds 2 vehicles, but the vehicle selection (screens/PlayerSelection.json: /PlayerSelection) offers 3
$g.WreckReason: the loss reason 3 of a wreck is not among the 1 States
[error] screens/GamePlay.json: /Tasks: TaskManager.specialTasks[0].onTaskCompleted: completing "Loop" completes "Loop" again: a cycle of task hooks
[error] screens/GamePlay.json: /Tasks: TaskManager.specialTasks[1].onTaskCompleted: completing "Ping" completes "Pong", which completes "Ping" again: a cycle of task hooks
[error] screens/LevelSelection.json: /Canvas/Levels/Two: name: a level button is named by its level number (1, 2, ...)
[warning] levels/endless/1.json: value.RewardLevels: the reward tiers leave 41..59 of 0..100 uncovered
[error] screens/Misspelt.json: /GameController: Vorlan_GameController.gameModes: [0].levels[0].Minuts: unknown field
$level_faults
[error] resources/Props/Car.json: /Car: Model.overrides[2].node: models/car.glb has no node "wheel_rear_right"
[error] resources/Props/Car.json: /Car/Trailer: Model.model: missing file models/trailer.glb
[error] resources/Props/Car.json: /Car/Wreck: Model.model: models/broken.glb: truncated: the header gives 1824 bytes, the file has 100
[error] resources/Props/Car.json: /Car/Wreck: MeshCollider.mesh: models/car.glb has no mesh "roof"
[error] resources/Props/Ground.json: /Ground/Hills: Terrain.heightImage: models/car.glb: is not an image (unknown image type)
[error] resources/Props/Ground.json: /Ground/Valley: Terrain.heightImage: missing file terrain/valley.png
[error] resources/Props/Ground.json: /Ground/Plain: Terrain.blendWidth: must be at least 0
[error] resources/Props/Ground.json: /Ground/Dot: Terrain.size: must be above 0
[error] resources/Props/Track.json: /Track/No Road: RoadSegments: needs a Road on the same object
[error] resources/Props/Track.json: /Track/Bad Kind: RoadSegments.segments[0].spots[0].kind: must be hazard or reward, found "treasure"
[error] resources/Props/Track.json: /Track/No Last: RoadSegments.last: names no segment: "Nowhere"
[error] resources/Props/Track.json: /Track/No Hazard: RoadSegments.hazards: [0].place: no object template Props/Nothing (missing file resources/Props/Nothing.json)
[error] resources/Props/Track.json: /Track/Box: Objective.condition.wholly: needs a trigger BoxCollider on the same object, the box the car must be inside
[error] resources/Props/Track.json: /Track/Hold: Objective.condition.holdSeconds: must be at least 0, found -1
[error] resources/Props/Track.json: /Track/Coin: Objective.condition: a pickup (tag Coin50) is taken on contact and asks nothing
[error] levels/endless/segments.json: value[1].pieces[0].length: must be above 0
[error] resources/Vehicles/Kart.json: /Kart: Model.overrides[0].material: models/car.glb has no material "Chrome"
[error] resources/Vehicles/Kart.json: /Kart: VehicleController.wheels[1].node: models/car.glb has no node "wheel_rear_right"
[error] resources/Vehicles/Kart.json: /Kart: VehicleController.wheels: the vehicle shows models/car.glb but names 2 of its wheel nodes; it needs four or more
[error] resources/Vehicles/Kart.json: /Kart/Sidecar: VehicleController.wheels[0].node: the wheel names the node "wheel_front_left", but the object shows no Model
[warning] screens/SplashScreen.json: /Splash: name: an object before it under the same parent has this name, so a path to it reaches that one
[warning] screens/MainMenu.json: /Canvas/Calendar: DailyCalendar.onClaim[0]: calls Vorlan_MainMenu.OnClaimPrizeDailyRewards, but the menu (/Menu) pays each claim of this screen's calendars already: the hook's call pays nothing
[warning] screens/MainMenu.json: /Canvas/Store: Vorlan_StoreManager.VirtualItems[1].Name: sells the good "Horn", but nothing in play uses it (no component's field that uses a good names it): it has no effect
[warning] screens/MainMenu.json: /Menu: settings.json dailyRewards[0].unit: the daily calendar gives the good "Trumpet", but nothing in play uses it (no component's field that uses a good names it): it has no effect
[warning] levels/default/1.json: value.LevelObject: Level 1 is shown at start: it is there with every other level's world until the controller removes all but the played one
[warning] levels/default/2.json: value.Objectives[2].FinishPoint: Level 1/L1 Flag lies in the world of level 1 (Level 1), which is removed when level 2 is played
[warning] screens/GamePlay.json: /Modelled Flag: Model.model: the model's nodes become children of this objective when it starts, so it pays 10 coins on every entry: show the model on an object beside it
[warning] levels/default/2.json: /Level 2/In Wall: tag: the coin of this coin spot (Props/Coin) would sit inside Level 2/Block, so the spot gets no coin
[warning] levels/default/2.json: value.FallHeight: Level 2 has neither a fall height nor walls (solid colliders tagged or named "Wall..." in its world): a vehicle that leaves it falls and the level never ends
[warning] levels/endless/2.json: no screen takes this file in, though files beside it are parts of one: name it where it belongs as {"include": ...}
LINES
)
while IFS= read -r line; do
  [ -n "$line" ] && expect_fixed "$line"
done <<<"$expected"
# Nothing beyond the planted faults, and the run's summary counts them.
errors=$(grep -c '^\[error\]' <<<"$expected")
warnings=$(grep -c '^\[warning\]' <<<"$expected")
[ "$errors" -eq 45 ] && [ "$warnings" -eq 11 ] || fail "the list holds $errors errors, $warnings warnings"
expect_lines '^\[error\]' "$errors" "the errors, no more"
expect_lines '^\[warning\]' "$warnings" "the warnings, no more"
expect_lines ": $errors errors, $warnings warnings\$" 1 "the summary"
# At load the same level faults end the run, each told once.
run load '' --headless --frames 1 --data-dir "$scratch/data" --content "$contents/unchecked"
expect_code 2 "a game whose level files are faulty does not start"
while IFS= read -r line; do
  expect_fixed "$line"
  case $err in *"vorlan-drive: ${line#\[error\] }"*) ;; *) fail "stderr lacks: $line" ;; esac
done <<<"$level_faults"
expect_lines '^\[error\] .*levels/faults/' 3 "one error a faulty level file"
# The endless mode may go without objectives: a warning, not an error.
run endless '' --check-content --content "$contents/gameplay"
expect_lines '^\[warning\] .*gameModes\[1\]\.levels\[0\]\.Objectives: No Objectives have been defined$' 1 "an endless level without objectives"

run missing '' --check-content --content "$scratch/nowhere"
expect_code 1 "no content folder"
expect_lines 'not a content folder' 1 "says so"
run together '' --check-content --script - --content "$contents/gameplay"
expect_code 2 "--check-content does not play a script"
finish
