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
  "--data-dir --headless"
  "--content --frames 3"
  "--screenshot"
)
for args in "${bad_args[@]}"; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run bad '' --headless --data-dir "$scratch/data" $args
  expect_code 2 "arguments: $args"
  [ -n "$err" ] || fail "arguments: $args: no message on stderr"
done

# A mistyped flag names the nearest one.
run typo '' --headles --frames 1
expect_code 2 "a mistyped flag"
case $err in *"--headles: did you mean --headless?"*) ;; *) fail "a mistyped flag: stderr: $err" ;; esac
run typo_value '' --headless --scirpt=x.txt
case $err in *"--scirpt: did you mean --script?"*) ;; *) fail "a mistyped flag=value: stderr: $err" ;; esac
run far '' --headless --bogus
case $err in *"did you mean"*) fail "--bogus is near no flag: stderr: $err" ;; esac

# A flag given as another's value is refused, and no folder is made of it.
abs=$(realpath "$exe")
(cd "$scratch" && "$abs" --data-dir --headless --frames 1 >/dev/null 2>&1)
[ ! -e "$scratch/--headless" ] || fail "--data-dir --headless made a folder named --headless"

# --help names every option with a line on it, and the script commands.
run help '' --help
expect_code 0 "--help"
for option in --headless --data-dir --seed --platform --script --frames --content --screenshot; do
  expect_lines "^ +$option" 1 "--help lists $option"
done
expect_lines '^Playtest scripts' 1 "--help points to the script commands"
expect_lines 'time-scale' 1 "--help names the script commands"

# A script saved with a byte-order mark runs; a line with control bytes is refused, shown escaped.
run bom $'\xEF\xBB\xBFframes 2\ndump\n' --headless --data-dir "$scratch/data" --script -
expect_code 0 "a script with a byte-order mark"
expect_lines '^\{"screen":"[^"]*","frame":2,' 1 "the script after the mark ran"
run control $'frames 1\nclick /A \x1b[2J\x07\n' --headless --data-dir "$scratch/data" --script -
expect_code 2 "a line with control bytes"
expect_lines '^error: line 2: click: unexpected "\\x1b\[2J\\x07"$' 1 "control bytes shown escaped"
case $out in *$'\x1b'*) fail "the error echoes a raw escape byte" ;; esac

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
