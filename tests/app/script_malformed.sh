# A malformed line is reported with its number before anything runs: exit code 2.
source "$(dirname "$0")/common.sh" "$@"

run bad_count $'frames 1\ndump\n\nframes -3\n' --headless --data-dir "$scratch/data" --script -
expect_code 2 "negative frame count"
expect_lines '^error: line 4: frames: N must be a whole number' 1 "the error names line 4"
expect_lines '^\{' 0 "nothing ran before the error"

run unknown $'# c\nfly away\n' --headless --data-dir "$scratch/data" --script -
expect_code 2 "unknown command"
expect_lines '^error: line 2: unknown command "fly"$' 1 "the error names line 2"

run quote $'click "/Canvas/Play\n' --headless --data-dir "$scratch/data" --script -
expect_code 2 "unterminated quote"
expect_lines '^error: line 1: click: unterminated quote$' 1 "the error names line 1"

# The error is on standard error too, naming the script and its line; a mistyped command names the
# nearest one.
printf 'frames 1\n\nclik /Canvas/Play\n' >"$scratch/typo.txt"
run typo '' --headless --data-dir "$scratch/data" --script "$scratch/typo.txt"
expect_code 2 "a mistyped command"
expect_lines '^error: line 3: unknown command "clik" \(did you mean click\?\)$' 1 "the suggestion"
[ "$err" = "$scratch/typo.txt:3: error: unknown command \"clik\" (did you mean click?)" ] ||
  fail "a mistyped command: stderr is not FILE:LINE: error: ...: $err"
run typo_stdin $'frames 1\nexpect txt /A b\n' --headless --data-dir "$scratch/data" --script -
case $err in "<stdin>:2: error: unknown command \"expect txt\""*"(did you mean expect text?)") ;;
  *) fail "a script from standard input: stderr: $err" ;; esac

# An error while the script runs is on standard error too.
run late $'frames 1\nscreenshot shot.png\n' --headless --data-dir "$scratch/data" --script -
expect_code 2 "a window command without the window"
case $err in "<stdin>:2: error: "*) ;; *) fail "a run-time error: stderr: $err" ;; esac
finish
