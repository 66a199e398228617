# Command-line handling: bad arguments and unreadable scripts exit 2; plain frame runs exit 0.
source "$(dirname "$0")/common.sh" "$@"

bad_args=(
  "--bogus"
  "--seed"
  "--seed abc"
  "--seed -1"
  "--platform ios"
  "--frames -1"
  "--frames 1x"
  "--script"
  "--data-dir"
  "--frames 3 --script -"
)
for args in "${bad_args[@]}"; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run bad '' --headless --data-dir "$scratch/data" $args
  expect_code 2 "arguments: $args"
  [ -n "$err" ] || fail "arguments: $args: no message on stderr"
done

run missing '' --headless --data-dir "$scratch/data" --script "$scratch/no-such-script.txt"
expect_code 2 "unreadable script"
case $err in *no-such-script.txt*) ;; *) fail "unreadable script: stderr does not name it: $err" ;; esac

run folder '' --headless --data-dir "$scratch/data" --script "$scratch"
expect_code 2 "a folder as the script"

run frames '' --headless --data-dir "$scratch/data" --seed 42 --platform android --frames 30 \
  --content "$(dirname "$0")/../content/basic"
expect_code 0 "--frames run"

# Without --headless it still runs, and says why there is no window.
DISPLAY= WAYLAND_DISPLAY= run windowless $'expect log window is not available\n' --data-dir "$scratch/data" --script -
expect_code 0 "run without --headless"
expect_lines '^\[info\] .*window is not available' 1 "the info line"
finish
