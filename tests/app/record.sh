# Record and replay, headless: --record writes what the player did (clicks, keys, the first
# touch, the vehicle's input) as a playtest script whose replay ends in the same dump; a damaged
# or foreign recording is refused with its line and reason; a replay against other content warns
# once and goes on; a recording that lost an input or has one at another frame ends elsewhere,
# and its replay fails on the recorded end.
source "$(dirname "$0")/common.sh" "$@"
here="$(cd "$(dirname "$0")" && pwd)"
content="$here/../../content"

# The shipped game from a first run into Default level 1: clicks, keys (the pause key twice),
# the touch controls shown, driven and steered, then autodrive for a while; the dump at the end.
cat >"$scratch/play.txt" <<'SCRIPT'
frames 2
click /Canvas/PrivacyPanel/AcceptButton
wait 3.5
click /Canvas/Play
frames 1
click /Canvas/List/Modes/Default
frames 1
click /Canvas/List/Levels/1
wait 3.5
click /Canvas/Play
wait 3.5
click "/Canvas/Tutorial/Message 1/OK"
wait 3.1
click "/Canvas/Tutorial/Message 2/OK"
finger seen
drive 1 0.3
frames 30
drive 1 -0.2 0 1
frames 20
key down P
frames 5
click "/Canvas/Pause Menu/Resume"
drive 0.6 0 0.1 0
frames 40
autodrive 4
frames 10
dump
SCRIPT
"$exe" --headless --seed 11 --content "$content" --data-dir "$scratch/live" \
  --script "$scratch/play.txt" --record "$scratch/rec.txt" >"$scratch/live.out" 2>&1
code=$?
out=$(cat "$scratch/live.out")
err=""
expect_code 0 "the recorded run"
grep '^{' "$scratch/live.out" >"$scratch/live.dump"
rec=$(cat "$scratch/rec.txt")
# The header, then the inputs at their frames: each press and key runs a frame, as it took one.
for want in '^# playtest recording 1$' '^# game com\.vorlan\.drive$' '^# version [0-9.]+$' \
  '^# content [0-9a-f]{64}$' '^# seed 11$' '^# platform desktop$' '^daily date [0-9]{4}-' \
  '^click /Canvas/PrivacyPanel/AcceptButton$' '^click "/Canvas/Tutorial/Message 2/OK"$' \
  '^finger seen$' '^drive 1 0.3 0 0$' '^drive 1 -0.2 0 1$' '^key down P$' \
  '^click "/Canvas/Pause Menu/Resume"$' '^# result \{"screen":"GamePlay"'; do
  grep -qE -- "$want" <<<"$rec" || fail "the recording has no line $want: $rec"
done
[ "$(head -n 1 <<<"$rec")" = "# playtest recording 1" ] || fail "the header is not first: $rec"
# Frames between the inputs add up to the run's frames.
total=$(grep -E '^(frames|click|key|finger seen)' <<<"$rec" |
  awk '$1 == "frames" { n += $2; next } { n += 1 } END { print n }')
frames=$(grep -oE '"frame":[0-9]+' "$scratch/live.dump" | head -n 1 | cut -d: -f2)
[ "$total" = "$frames" ] || fail "the recording runs $total frames, the run ran $frames"

# replay NAME FILE [ARGS...]: the recording headless on a fresh data folder, a dump at its end.
replay() {
  local name=$1 file=$2
  shift 2
  { cat "$file"; printf 'dump\n'; } >"$scratch/$name.in"
  rm -rf "${scratch:?}/$name"
  "$exe" --headless --data-dir "$scratch/$name" --content "$content" "$@" \
    --script "$scratch/$name.in" >"$scratch/$name.out" 2>"$scratch/$name.err"
  code=$?
  out=$(cat "$scratch/$name.out")
  err=$(cat "$scratch/$name.err")
}

replay same "$scratch/rec.txt"
expect_code 0 "the replay"
expect_lines '^\[info\] Replay: ended as recorded, at frame [0-9]+$' 1 "the replay's end"
expect_lines '^\[warning\]' 0 "no warning"
diff <(grep '^{' <<<"$out") "$scratch/live.dump" >/dev/null ||
  fail "the replay ended elsewhere: $(diff <(grep '^{' <<<"$out") "$scratch/live.dump")"

# Damaged and foreign recordings: exit code 2 before anything runs, naming the line and reason.
# CASE: sed expression | line | message
result_line=$(grep -n '^# result' "$scratch/rec.txt" | cut -d: -f1)
while IFS='|' read -r edit line message; do
  [ "$line" = RESULT ] && line=$result_line
  sed -E "$edit" "$scratch/rec.txt" >"$scratch/bad.txt"
  replay bad "$scratch/bad.txt"
  expect_code 2 "damaged: $edit"
  grep -qF -- "bad.in:$line: error: $message" <<<"$err" ||
    fail "damaged ($edit): expected bad.in:$line: error: $message, got: $err"
  expect_lines '^\[info\] New Game' 0 "damaged ($edit): nothing ran"
done <<'CASES'
1s/1$/2/|1|a recording of format 2; this build reads format 1
1s/1$/one/|1|the recording's format is not a number: one
4s/ [^ ]*$/ 12abc/|4|the recording's content digest is not 64 hexadecimal digits: 12abc
5s/[0-9]+$/seven/|5|the recording's seed is not a whole number: seven
5s/.*/# sed 11/|5|the recording's header has no seed line
3s/.*/# version 1.0.0\n# version 1.0.0/|4|the recording names its version twice (line 3 and here)
6s/desktop/console/|6|the recording's platform is neither desktop nor android: console
2s/ [^ ]*$/ /|2|the recording's game is empty
s/^# result \{/# result [/|RESULT|the recording's result is not a JSON object
2s/ [^ ]*$/ com.other.game/|2|a recording of the game com.other.game; this content is the game com.vorlan.drive
s/^click \/Canvas\/Play$/click/|11|click: missing PATH
CASES

# Its seed is the recording's: another is refused.
replay seeded "$scratch/rec.txt" --seed 12
expect_code 2 "another seed"
grep -qF 'the recording' <<<"$err" || fail "another seed: $err"

# Other content: one warning, the replay goes on (the change touches nothing it plays).
cp -r "$content" "$scratch/content"
printf '\nChanged after the drive was recorded.\n' >>"$scratch/content/README.md"
content="$scratch/content" replay other "$scratch/rec.txt"
expect_code 0 "other content"
expect_lines '^\[warning\] The recording .* was made with other content \(digest [0-9a-f]{12}\.\.\., this content.s [0-9a-f]{12}\.\.\.\); replaying it anyway' 1 "one warning of other content"
expect_lines '^\[warning\]' 1 "only that warning"
expect_lines '^\[info\] Replay: ended as recorded' 1 "other content, same end"

# A lost input or one at another frame: the replay ends elsewhere and fails on the recorded end.
# CASE: what | sed expression
while IFS='|' read -r what edit; do
  sed -E "$edit" "$scratch/rec.txt" >"$scratch/tampered.txt"
  cmp -s "$scratch/rec.txt" "$scratch/tampered.txt" && { fail "$what: the edit changed nothing"; continue; }
  replay tampered "$scratch/tampered.txt"
  expect_code 1 "$what"
  expect_lines '^FAIL: [0-9]+: the recorded end, ' 1 "$what: fails on the recorded end"
done <<'CASES'
a drive change dropped|0,/^drive 1 0.3 0 0$/{/^drive 1 0.3 0 0$/d}
a drive change a frame late|/^drive 1 -0.2 0 1$/{x;s/.*/frames 1/p;x}
the pause key dropped|/^key down P$/d
the first touch dropped|/^finger seen$/d
CASES
finish
