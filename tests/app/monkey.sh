# The monkey itself: it fails on a planted error line and on a screen with nothing to press (the
# fixtures in tests/content/monkey), and the script it writes replays to the same end.
source "$(dirname "$0")/common.sh" "$@"
root="$(dirname "$0")/../.."
fixtures="$root/tests/content/monkey"

# monkey NAME CONTENT SEED MINUTES: a run on a fresh data folder, its script in $scratch/NAME.txt.
monkey() {
  run "$1" '' --monkey "$4" --seed "$3" --content "$2" --data-dir "$scratch/$1-data" \
    --monkey-script "$scratch/$1.txt"
}

monkey stuck "$fixtures/stuck" 1 1
expect_code 1 "a screen with nothing to press"
expect_lines '^Monkey: FAIL: 30 s on the screen Stuck with nothing to press \(at line [0-9]+ of ' 1 \
  "the stuck screen, named"

monkey fault "$fixtures/fault" 1 1
expect_code 1 "an error line"
expect_lines '^Monkey: FAIL: an error line: Event hook SceneObject.Destroy: its target object is gone' 1 \
  "the planted error line"
# Its script replays to the same error, and stops where the monkey stopped.
run fault-replay '' --headless --seed 1 --content "$fixtures/fault" --data-dir "$scratch/fault-replay" \
  --script "$scratch/fault.txt"
expect_code 0 "the failed run's script replays"
expect_lines 'error\] Event hook SceneObject.Destroy: its target object is gone' 1 "the error again"
[ "$(grep -c '^click /Canvas/Break$' "$scratch/fault.txt")" -eq 2 ] ||
  fail "the fault's script presses the button twice: $(cat "$scratch/fault.txt")"

# The shipped game: a clean run whose script, replayed on a fresh folder, ends in the same state
# (a seed whose run reaches the gameplay screen in both the gcc and the clang build).
monkey shipped "$root/content" 6 2
expect_code 0 "two minutes of the shipped game"
expect_lines '^Monkey: played 12[0-9](\.[0-9]+)? s of game time, [0-9]+ lines, on the screens SplashScreen \([0-9]+ s\) MainMenu .* GamePlay \([0-9]+ s\)$' 1 \
  "the run's summary"
played_dump=$(printf '%s\n' "$out" | grep '^{"screen"' | tail -n 1)
head -n 2 "$scratch/shipped.txt" | grep -q '^# Replay: vorlan-drive --headless --seed 6 ' ||
  fail "the script's header names the replay: $(head -n 2 "$scratch/shipped.txt")"
run shipped-replay '' --headless --seed 6 --content "$root/content" --data-dir "$scratch/replay-data" \
  --script "$scratch/shipped.txt"
expect_code 0 "the replay"
replay_dump=$(printf '%s\n' "$out" | grep '^{"screen"' | tail -n 1)
[ -n "$played_dump" ] && [ "$played_dump" = "$replay_dump" ] ||
  fail "the replay ends as the run did: $played_dump / $replay_dump"
cmp -s "$scratch/shipped-data/SavedGame.json" "$scratch/replay-data/SavedGame.json" ||
  fail "the replay saves what the run saved"
finish
