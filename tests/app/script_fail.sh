# A failed expectation prints the FAIL line and stops the run with exit code 1.
source "$(dirname "$0")/common.sh" "$@"

printf 'frames 1\n# comment\nexpect shown /No/Such/Object\ndump\n' >"$scratch/fail.txt"
run missing '' --headless --data-dir "$scratch/data" --script "$scratch/fail.txt"
expect_code 1 "expect on a missing object"
expect_lines '^FAIL: 3: /No/Such/Object shown / no object at /No/Such/Object$' 1 "the FAIL line"
expect_lines '^FAIL' 1 "only one FAIL line"
expect_lines '^\{' 0 "no dump after the failure"

run screen $'expect screen "No Such Screen"\n' --headless --data-dir "$scratch/data" --script -
expect_code 1 "expect screen"
expect_lines '^FAIL: 1: screen No Such Screen / screen [^ ]+$' 1 "the screen FAIL line"
finish
