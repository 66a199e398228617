# Replays one recorded drive headless against the shipped content on a fresh data folder (the
# seed and platform are the recording's), and holds it to the end it recorded: the dump line in
# its result (screen, frame, times, the vehicle, the session and the progress: outcome, level
# records, coins). Prints that end in a line.
# Usage: run.sh VORLAN_DRIVE CONTENT_DIR RECORDING
set -u
exe=$1 content=$2 recording=$3
here="$(cd "$(dirname "$0")" && pwd)"
base=${VD_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$base"
data=$(mktemp -d "$base/vd-replay-XXXXXX")
trap 'rm -rf "$data" "$data.out"' EXIT
grep -q '^# result ' "$recording" || { echo "FAILED: $recording has no result line"; exit 1; }
"$exe" --headless --content "$content" --data-dir "$data" --script "$recording" >"$data.out" 2>&1
code=$?
grep -E '^(FAIL|error|\[warning\])' "$data.out"
if [ "$code" -eq 0 ] && ! grep -q '^\[info\] Replay: ended as recorded' "$data.out"; then
  echo "FAILED: no line says the replay ended as recorded"
  code=1
fi
python3 "$here/summary.py" "$recording"
[ "$code" -eq 0 ] && echo ok
exit "$code"
