# A content folder loads, its buttons and hooks work through a script, and a broken one is
# refused with every error named by file, object and field.
source "$(dirname "$0")/common.sh" "$@"
contents="$(dirname "$0")/../content"

cat >"$scratch/play.txt" <<'SCRIPT'
expect screen First
expect text /Canvas/Title "Vorlan Drive"
expect text "/Welcome/Board" Welcome
click Locked
expect text /Canvas/Title "Vorlan Drive"
click /Canvas/Play
expect text /Canvas/Title Pressed
touch Gate
leave Gate
call Canvas Missing.Op
SCRIPT
run basic '' --headless --data-dir "$scratch/data" --content "$contents/basic" --script "$scratch/play.txt"
expect_code 1 "the last line names a component the object lacks"
expect_lines '^FAIL: 10: ' 1 "only the last line fails"

run untouchable $'touch /Road\n' --headless --data-dir "$scratch/data" --content "$contents/basic" --script -
expect_code 1 "touching something that is not a trigger"

run broken $'frames 1\n' --headless --data-dir "$scratch/data" --content "$contents/broken" --script -
expect_code 2 "broken content"
expect_lines '^\[error\] screens/bad.json: /Canvas/Play: Button.interactable: expected true or false, found text$' 1 "the wrong type"
expect_lines '^\[error\] screens/bad.json: /Canvas/Logo: Image.picture: the path ../../secret.png leads outside the content folder$' 1 "the path outside"
# Errors that end the run are on standard error too.
case $err in *"vorlan-drive: screens/bad.json: /Canvas/Play: Button.interactable: expected"*) ;;
  *) fail "broken content: stderr does not hold the error: $err" ;; esac

# The check is remembered per content in the data folder: the next start trusts it, a changed
# file is checked again and refused when broken, and a remembered check of other content is not
# trusted.
cp -r "$contents/basic" "$scratch/basic"
for start in first second; do
  run "remember_$start" $'frames 1\n' --headless --data-dir "$scratch/memo" --content "$scratch/basic" --script -
  expect_code 0 "the $start start on the copied content"
done
expect_lines '^\[info\] Content check remembered for this content: ' 1 "the second start trusts the check"
cp "$contents/broken/screens/bad.json" "$scratch/basic/screens/first.json"
run remember_changed $'frames 1\n' --headless --data-dir "$scratch/memo" --content "$scratch/basic" --script -
expect_code 2 "a broken change after a remembered check"
expect_lines '^\[error\] screens/first.json: /Canvas/Play: Button.interactable: expected true or false, found text$' 1 "is checked again"
run remember_other $'frames 1\n' --headless --data-dir "$scratch/memo_other" --content "$contents/basic" --script -
expect_code 0 "a check remembered for the good fixture"
run remember_foreign $'frames 1\n' --headless --data-dir "$scratch/memo_other" --content "$contents/broken" --script -
expect_code 2 "broken content on a data folder that remembers other content"
expect_lines 'Content check remembered' 0 "the other content's check is not trusted"

run missing $'frames 1\n' --headless --data-dir "$scratch/data" --content "$scratch/nowhere" --script -
expect_code 2 "a content folder that does not exist"
expect_lines 'not a content folder' 1 "says so"
case $err in *"not a content folder"*) ;; *) fail "missing content: stderr does not say so: $err" ;; esac
finish
