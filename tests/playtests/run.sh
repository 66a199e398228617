# Runs one playtest script against the shipped content on a fresh data folder, with a fixed seed.
# Usage: run.sh VORLAN_DRIVE CONTENT_DIR SCRIPT
set -u
exe=$1 content=$2 script=$3
base=${VD_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$base"
data=$(mktemp -d "$base/vd-playtest-XXXXXX")
trap 'rm -rf "$data"' EXIT
"$exe" --headless --seed 7 --content "$content" --data-dir "$data" --script "$script" >"$data.out" 2>&1
code=$?
grep -E '^(FAIL|error)' "$data.out"
rm -f "$data.out"
[ "$code" -eq 0 ] && echo ok
exit "$code"
