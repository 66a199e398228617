# Things that are not files where the game reads one: the save, the settings, a content file and
# the script. Each is refused at once, naming the file: the save and settings as a damaged file
# (one warning, a fresh start), content and script as an error that ends the run.
source "$(dirname "$0")/common.sh" "$@"
content="$(dirname "$0")/../../content"

# plant KIND PATH: puts a thing of that kind at PATH (replacing what is there).
plant() {
  rm -rf "$2"
  case $1 in
    zero) ln -s /dev/zero "$2" ;;
    fifo) mkfifo "$2" ;;
    folder) mkdir -p "$2/inside" ;;
    # 16 MiB and one byte, sparse: over every reader's limit.
    big) printf '{' >"$2" && truncate -s $((16 * 1024 * 1024 + 1)) "$2" ;;
  esac
}

# The reasons the data folder's reader gives (links are refused there, whatever they point at).
data_reason() {
  case $1 in
    zero) echo "a symbolic link, not a regular file" ;;
    fifo) echo "a named pipe, not a regular file" ;;
    folder) echo "a folder, not a regular file" ;;
    big) echo "larger than 16777216 bytes" ;;
  esac
}
# And those of content and scripts, where a link is read through.
content_reason() {
  case $1 in
    zero) echo "a device, not a regular file" ;;
    *) data_reason "$1" ;;
  esac
}

for kind in zero fifo folder big; do
  # The save: a fresh record, as for a damaged file.
  data="$scratch/save-$kind"
  mkdir -p "$data"
  plant "$kind" "$data/SavedGame.json"
  run "save-$kind" $'frames 1\nexpect coins 0\n' --headless --data-dir "$data" \
    --content "$content" --script -
  expect_code 0 "save $kind: the game goes on"
  expect_lines '^\[warning\] Save file modification detected, Resetting your progress !$' 1 \
    "save $kind: one reset"
  if [ "$kind" != folder ]; then
    [ -f "$data/SavedGame.json" ] && [ ! -L "$data/SavedGame.json" ] ||
      fail "save $kind: a fresh record is written in its place"
  fi

  # The settings store: one warning, default settings.
  data="$scratch/settings-$kind"
  mkdir -p "$data"
  plant "$kind" "$data/settings.json"
  run "settings-$kind" $'frames 1\n' --headless --data-dir "$data" --content "$content" --script -
  expect_code 0 "settings $kind: the game goes on"
  expect_lines "^\[warning\] settings: cannot read $data/settings.json: $(data_reason "$kind"); starting with default settings\$" \
    1 "settings $kind: one warning naming the file"

  # A content file (a screen): an error naming it ends the run.
  folder="$scratch/content-$kind"
  cp -r "$content" "$folder"
  plant "$kind" "$folder/screens/SplashScreen.json"
  run "content-$kind" $'frames 1\n' --headless --data-dir "$scratch/data" --content "$folder" \
    --script -
  expect_code 2 "content $kind: refused"
  # A link to /dev/zero leads out of the content folder, which is refused before any read.
  reason=$(content_reason "$kind")
  [ "$kind" = zero ] && reason="leads outside the content folder"
  expect_lines "screens/SplashScreen.json.*$reason" 1 \
    "content $kind: the error names the file and what it is"

  # The script.
  plant "$kind" "$scratch/script-$kind.txt"
  run "script-$kind" "" --headless --data-dir "$scratch/data" --content "$content" \
    --script "$scratch/script-$kind.txt"
  expect_code 2 "script $kind: refused"
  [ "$err" = "vorlan-drive: cannot read the script $scratch/script-$kind.txt: $(content_reason "$kind")" ] ||
    fail "script $kind: the error names the file and what it is (stderr: $err)"
done

# A leftover temporary that is a link: removed itself at the start, never followed, and the
# settings are written again.
data="$scratch/leftover"
mkdir -p "$data"
printf 'keep' >"$scratch/elsewhere"
ln -s "$scratch/elsewhere" "$data/.settings.json.tmp"
run leftover $'frames 600\nclick /Canvas/PrivacyPanel/AcceptButton\nframes 10\n' --headless \
  --data-dir "$data" --content "$content" --script -
expect_code 0 "a start with a linked leftover"
expect_lines "^\[info\] removed leftover temporary file $data/.settings.json.tmp\$" 1 "the link goes"
expect_lines '^\[error\]' 0 "every write succeeds"
[ "$(cat "$scratch/elsewhere")" = keep ] || fail "the link's target was written"
[ -f "$data/settings.json" ] && [ ! -L "$data/settings.json" ] || fail "the settings are written"
finish
