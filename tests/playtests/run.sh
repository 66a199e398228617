# Runs one playtest script against the shipped content on a fresh data folder, with a fixed seed
# (7 unless given).
# Usage: run.sh VORLAN_DRIVE CONTENT_DIR SCRIPT [SEED]
set -u
exe=$1 content=$2 script=$3 seed=${4:-7}
base=${VD_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$base"
data=$(mktemp -d "$base/vd-playtest-XXXXXX")
trap 'rm -rf "$data"' EXIT
"$exe" --headless --seed "$seed" --content "$content" --data-dir "$data" --script "$script" >"$data.out" 2>&1
code=$?
grep -E '^(FAIL|error)' "$data.out"
rm -f "$data.out"
[ "$code" -eq 0 ] && echo ok
exit "$code"
