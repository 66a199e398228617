# The shipped game on data folders that are not what they should be: it plays on, says what it
# could not write, and loses nothing that was saved before.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../../content"
# expect_some PATTERN WHAT: at least one stdout line matches the extended regex.
expect_some() {
  printf '%s\n' "$out" | grep -qE -- "$1" || fail "$2: no line matches $1 (stdout: $out)"
}

# A first run: consent given, then on to the main menu.
play=$'frames 600\nexpect screen SplashScreen\nexpect shown /Canvas/PrivacyPanel\n'
play+=$'click /Canvas/PrivacyPanel/AcceptButton\nframes 200\nexpect coins 0\n'

# A file where the data folder should be.
printf 'not a folder' >"$scratch/file"
# The player is told on screen, once, and the game goes on.
told=$'expect shown "/Progress Notice"\nexpect text "/Progress Notice/Message" Your progress cannot be kept: '
run file "$play${told}cannot write $scratch/file/SavedGame.json: $scratch/file is not a folder"$'\n' \
  --headless --data-dir "$scratch/file" --content "$content" --script -
expect_code 0 "a data folder that is a file: the game goes on"
file_error="cannot write $scratch/file/SavedGame.json: $scratch/file is not a folder"
expect_some "^\[error\] $file_error\$" "each save names the path and the reason"
[ "$(cat "$scratch/file")" = "not a folder" ] || fail "the file in the way was changed"

# A folder that does not exist yet: made at the start (its lock goes in it), loaded by the next start.
data="$scratch/a/b/c"
run missing "$play" --headless --data-dir "$data" --content "$content" --script -
expect_code 0 "a missing data folder"
expect_lines "^\[info\] New Game Creation Successful --> $data/SavedGame.json\$" 1 "a new game"
expect_lines '^\[error\]' 0 "no error"
[ -f "$data/SavedGame.json" ] || fail "the folder and the save file are made"
run again $'frames 1\n' --headless --data-dir "$data" --content "$content" --script -
expect_lines "^\[info\] Game Load Successful --> $data/SavedGame.json\$" 1 "the next start loads it"
expect_lines '^\[warning\]' 0 "without a reset"

# A temporary file left by a save that was cut short: removed at the next start.
printf '{"Coins": 99' >"$data/.SavedGame.json.tmp"
run leftover $'frames 1\nexpect coins 0\n' --headless --data-dir "$data" --content "$content" \
  --script -
expect_code 0 "a start after an interrupted save"
expect_lines "^\[info\] removed leftover temporary file $data/.SavedGame.json.tmp\$" 1 \
  "the leftover goes"
[ ! -e "$data/.SavedGame.json.tmp" ] || fail "the leftover is still there"
expect_lines '^\[warning\]' 0 "the save file loads without a reset"

# A read-only data folder (root ignores permission bits: a read-only tmpfs), where mounting works.
ro="$scratch/ro"
mkdir -p "$ro"
if mount -t tmpfs -o size=1m vd-test "$ro" 2>/dev/null; then
  # With a line at its end the file is not byte for byte what a save writes, so the start's save
  # of the loaded record writes (a save of the very bytes the file holds writes nothing).
  cp "$data/SavedGame.json" "$ro/"
  echo >>"$ro/SavedGame.json"
  before="$(cat "$ro/SavedGame.json")"
  if mount -o remount,ro "$ro" 2>/dev/null; then
    run readonly "$play${told}cannot write $ro/SavedGame.json: Read-only file system"$'\n' \
      --headless --data-dir "$ro" --content "$content" --script -
    expect_code 0 "a read-only data folder: the game goes on"
    expect_lines "^\[info\] Game Load Successful --> $ro/SavedGame.json\$" 1 "the saved game loads"
    expect_some "^\[error\] (settings: )?cannot write $ro/[a-z]+\.json: Read-only file system" \
      "a failed write names the path"
    expect_lines '^\[warning\] Save file modification' 0 "no reset"
    [ "$(cat "$ro/SavedGame.json")" = "$before" ] || fail "the save file changed"
  else
    echo "skipped the read-only case: cannot remount the tmpfs read-only"
  fi
  umount -l "$ro"
else
  echo "skipped the read-only case: cannot mount a tmpfs here"
fi
finish
