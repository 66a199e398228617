# Each Simulator lesson failed by a drive that never meets its finish's condition: through the
# stop line and past the box without standing in either, straight down the slalom too fast for
# its gates, and past the bay on off the pad's end; each lost by its countdown or the
# fall. Retried, autodrive wins it, which opens the next lesson.
#   LEVEL  THROTTLE  STEER  SECONDS  REASON  (the drive, held; the seconds are past the lesson's
#   limit; the loss panel's text)
source "$(dirname "$0")/data_folder.sh" "$@"
cases=(
  "1 1 0 18 Time is up"            # through the stop line at full throttle, into the barriers beyond it
  "2 0.5 0 25 Time is up"          # through the box at a steady pace, never standing in it, to the barriers
  "3 1 0 23 Time is up"            # straight down the cones at full throttle, over 8 m/s through any gate
  "4 0.4 0 38 You fell off the road" # on past the bay, which is off to the side, off the pad's end
)
{
  sed -n '2,59p' "$(dirname "$0")/level_simulator_1.txt"  # a first run, Simulator opened
  printf 'click /Canvas/Play\nframes 1\nclick /Canvas/List/Modes/Simulator\nframes 1\n'
  printf 'click /Canvas/List/Levels/1\nwait 3.5\nclick /Canvas/Play\nwait 3.5\n'
  for entry in "${cases[@]}"; do
    read -r level throttle steer seconds reason <<<"$entry"
    printf 'expect shown "/Simulator Mode/Level %s"\nwait 3.5\ndrive %s %s\nwait %s\n' \
      "$level" "$throttle" "$steer" "$seconds"
    printf 'expect shown "/Canvas/Level Failed"\nexpect hidden "/Canvas/Level Complete"\n'
    printf 'expect text "/Canvas/Level Failed/Reason/Text" "%s"\n' "$reason"
    printf 'drive 0 0\nclick "/Canvas/Level Failed/Retry"\nwait 3.5\nautodrive 300\nframes 150\n'
    printf 'expect shown "/Canvas/Level Complete"\nclick "/Canvas/Level Complete/Next"\nframes 2\n'
  done
} > "$data/lessons.txt"
if ! play < "$data/lessons.txt"; then
  echo "a Simulator lesson failed by its drive:"; grep -E '^(FAIL|error)' "$data/out"; exit 1
fi
