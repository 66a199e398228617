# A script on standard input runs its frames and dumps one JSON line.
source "$(dirname "$0")/common.sh" "$@"

run dump $'frames 10\ndump\n' --headless --data-dir "$scratch/data" --script -
expect_code 0 "frames then dump"
expect_lines '^\{' 1 "one JSON line"
expect_lines '^\{"screen":"[^"]*","frame":10,"game_time":0\.1666666666666666[0-9]*,"real_time":0\.1666666666666666[0-9]*,"time_scale":1\.0,"audio_paused":false[,}]' 1 "the dump after 10 frames"

# The same from a file, with comments and blank lines, and the default frame count of 0.
printf '# start\n\ndump\n  # again\nframes 2\ndump\n' >"$scratch/two.txt"
run file '' --headless --data-dir "$scratch/data" --script "$scratch/two.txt"
expect_code 0 "script file"
expect_lines '^\{"screen":"[^"]*","frame":0,' 1 "first dump at frame 0"
expect_lines '^\{"screen":"[^"]*","frame":2,' 1 "second dump at frame 2"
finish
