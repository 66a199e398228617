# Two instances of the game on one data folder: the first holds it and its saves all land; a
# second one headless refuses to start (exit code 2, one line on stderr) and touches nothing, not
# even the first's temporaries. A lock left by a killed instance blocks no later start.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../../content"
data="$scratch/data"

# wait_for FILE PATTERN: until a line of FILE matches (at most 30 s).
wait_for() {
  local i
  for i in $(seq 300); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The consent once, so that a paced run goes on from the splash to the main menu by itself.
run consent $'frames 600\nclick /Canvas/PrivacyPanel/AcceptButton\nframes 200\n' --headless \
  --data-dir "$data" --content "$content" --script -
expect_code 0 "the first run"

# The first instance, paced to real time until stopped, on to the main menu (saving on the way).
"$exe" --headless --data-dir "$data" --content "$content" >"$scratch/first.out" 2>&1 &
first=$!
wait_for "$scratch/first.out" 'Init Ad:---- Main Menu' || fail "the first instance never reached the menu"
[ "$(cat "$data/.lock")" = "$first" ] || fail "the lock file names another process: $(cat "$data/.lock")"

# A temporary of the first's, as a save in flight leaves it: no other start may take it.
in_flight="$data/.SavedGame.json.$first.tmp"
printf 'in flight' >"$in_flight"
save_before="$(cat "$data/SavedGame.json")"
settings_before="$(cat "$data/settings.json")"
holder="the data folder $data is in use by another instance of the game \\(process $first\\)"
for mode in script frames; do
  if [ "$mode" = script ]; then
    run "second-$mode" $'frames 10\n' --headless --data-dir "$data" --content "$content" --script -
  else
    run "second-$mode" "" --headless --data-dir "$data" --content "$content" --frames 10
  fi
  expect_code 2 "a second instance headless ($mode)"
  printf '%s\n' "$err" | grep -qE "^vorlan-drive: not starting headless: $holder\$" ||
    fail "second ($mode): stderr does not say why: $err"
  expect_lines "^\[error\] $holder; this one keeps no progress\$" 1 "second ($mode): the log says so"
  [ -f "$in_flight" ] || fail "second ($mode): the first's temporary was deleted"
  [ "$(cat "$data/SavedGame.json")" = "$save_before" ] || fail "second ($mode): the save changed"
  [ "$(cat "$data/settings.json")" = "$settings_before" ] || fail "second ($mode): the settings changed"
done

# The first goes on and ends as asked; every save it made landed.
kill -TERM "$first"
wait "$first"
code=$?
out=$(cat "$scratch/first.out")
expect_code 0 "the first instance ends as asked"
expect_lines '^\[error\]' 0 "the first instance's saves all land"
expect_lines '^\[info\] Game Load Successful' 1 "the first instance loaded the first run's save"

# The next start holds the folder: the temporary of the instance that has ended goes, the save
# loads without a reset.
run next $'frames 1\n' --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "the start after the first ended"
expect_lines "^\[info\] removed leftover temporary file $in_flight\$" 1 "the ended one's leftover goes"
expect_lines '^\[warning\]' 0 "no reset, no warning"

# A killed instance: its lock is no more, and the next start plays and saves as ever.
"$exe" --headless --data-dir "$data" --content "$content" >"$scratch/killed.out" 2>&1 &
killed=$!
wait_for "$scratch/killed.out" 'Game Load Successful' || fail "the instance to kill never started"
kill -KILL "$killed"
wait "$killed" 2>/dev/null
[ "$(cat "$data/.lock")" = "$killed" ] || fail "the killed instance did not hold the folder"
run after-kill $'frames 600\nexpect screen MainMenu\n' --headless --data-dir "$data" \
  --content "$content" --script -
expect_code 0 "a start after a kill"
expect_lines '^\[error\]' 0 "its saves land"
[ "$(cat "$data/.lock")" != "$killed" ] || fail "the lock file still names the killed process"
finish
