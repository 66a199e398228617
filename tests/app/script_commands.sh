# The playtest commands as the executable knows them: --help-script prints the list README.md
# shows (section "Playtest scripts"), and a window command parses in a headless run but is not
# available there.
source "$(dirname "$0")/common.sh" "$@"

readme="$(dirname "$0")/../../README.md"
# The indented block after the line that names --help-script, without its indent.
listed=$(awk '
  /^`vorlan-drive --help-script` prints/ { inside = 1; next }
  inside && /^[^ ]/ { exit }
  inside { sub(/^    /, ""); print }
' "$readme" | sed '/./,$!d')
[ -n "$listed" ] || fail "README.md has no command list after the line naming --help-script"

run help '' --help-script
expect_code 0 "--help-script"
expect_lines '^frames N +run N frames' 1 "--help-script lists frames with its help"
if [ "$out" != "$listed" ]; then
  fail "README.md's command list differs from --help-script (< README, > --help-script):
$(diff <(printf '%s\n' "$listed") <(printf '%s\n' "$out"))"
fi

# Known to the parser in every run: a malformed window command is refused before anything runs,
# a well-formed one stops the headless run where it stands.
run pad_bad $'dump\npad axis sideways 0\n' --headless --data-dir "$scratch/data" --script -
expect_code 2 "a malformed pad line"
expect_lines '^error: line 2: pad axis: AXIS must be one of leftx, lefty, rightx, righty, lefttrigger, righttrigger, found "sideways"$' 1 \
  "the pad line's error"
expect_lines '^\{' 0 "nothing ran before the malformed pad line"
for case in 'pad attach:pad attach' 'screenshot shot.png:screenshot'; do
  line=${case%%:*} name=${case#*:}
  run headless "dump"$'\n'"$line"$'\n'"dump"$'\n' --headless --data-dir "$scratch/data" --script -
  expect_code 2 "$line, headless"
  expect_lines "^error: line 2: $name is not available in this build$" 1 \
    "$line is not available headless"
  expect_lines '^\{' 1 "the run stopped at $line"
done
finish
