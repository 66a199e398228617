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
finish
