# From Default level 2 on, holding the throttle straight ahead never wins: each level below is
# reached by winning the ones before it by autodrive, then driven at full throttle with the wheel
# straight until its limit is past; it is lost, for the reason given, and not won.
#   throttle_never_wins.sh VORLAN_DRIVE CONTENT_DIR [LEVEL]   (LEVEL: that row alone; CTest runs
#                                                               each row as a test of its own)
#   LEVEL  SECONDS  REASON (the loss panel's text)
source "$(dirname "$0")/data_folder.sh" "$@"
only=${3:-}
cases=(
  "2 55 You fell off the road"   # the road bends away before flag 1; on over the hills
  "3 62 Time is up"              # up North Street from the first crossing, to the office at its end
  "4 20 You fell off the road"   # off the plateau at the first bend, down to the valley
  "5 44 You fell off the road"   # past gate 1 off the centre line, over a wall at a bend, off the ground
  "6 102 You fell off the road"  # off the road at the first bend, on through the hills until it falls
)
status=0 ran=0
for entry in "${cases[@]}"; do
  read -r level seconds reason <<<"$entry"
  [ -z "$only" ] || [ "$level" = "$only" ] || continue
  ran=1
  {
    printf 'frames 2\nclick /Canvas/PrivacyPanel/AcceptButton\nwait 3.5\nclick /Canvas/Play\nframes 1\n'
    printf 'click /Canvas/List/Modes/Default\nframes 1\nclick /Canvas/List/Levels/1\nwait 3.5\n'
    printf 'click /Canvas/Play\nwait 3.5\nclick "/Canvas/Tutorial/Message 1/OK"\nwait 3.1\n'
    printf 'click "/Canvas/Tutorial/Message 2/OK"\n'
    for ((k = 1; k < level; ++k)); do
      printf 'autodrive 300\nframes 150\nexpect shown "/Canvas/Level Complete"\n'
      printf 'click "/Canvas/Level Complete/Next"\nframes 2\n'
    done
    printf 'expect shown "/Default Mode/Level %s"\ndrive 1 0\nwait %s\n' "$level" "$seconds"
    printf 'expect shown "/Canvas/Level Failed"\nexpect hidden "/Canvas/Level Complete"\n'
    printf 'expect text "/Canvas/Level Failed/Reason/Text" "%s"\n' "$reason"
  } > "$data/level_$level.txt"
  find "$data" -mindepth 1 -not -name "level_*.txt" -delete  # a first run each time
  if ! play < "$data/level_$level.txt"; then
    echo "level $level held at full throttle:"; grep -E '^(FAIL|error)' "$data/out"; status=1
  fi
done
[ "$ran" -eq 1 ] || { echo "no level $only in the table"; status=1; }
exit $status
