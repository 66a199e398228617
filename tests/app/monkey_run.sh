# One monkey run of the shipped game: SEED and MINUTES of game time on a fresh data folder. On a
# failure it prints the end of the script it wrote, which replays the run (its first lines say
# how).
# Usage: monkey_run.sh VORLAN_DRIVE CONTENT_DIR SEED MINUTES
set -u
exe=$1 content=$2 seed=$3 minutes=$4
base=${VD_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$base"
scratch=$(mktemp -d "$base/vd-monkey-XXXXXX")
"$exe" --monkey "$minutes" --seed "$seed" --content "$content" --data-dir "$scratch/data" \
  --monkey-script "$scratch/monkey.txt" >"$scratch/out.txt" 2>&1
code=$?
grep -E '^(Monkey|FAIL|error)|\[error\]' "$scratch/out.txt"
if [ "$code" -ne 0 ]; then
  echo "exit code $code; the script's first and last lines ($scratch/monkey.txt is kept):"
  head -n 2 "$scratch/monkey.txt"
  tail -n 20 "$scratch/monkey.txt"
  tail -n 40 "$scratch/out.txt"
  exit 1
fi
rm -rf "$scratch"
echo ok
