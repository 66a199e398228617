# For playtests of more than one run: sourced with VORLAN_DRIVE and CONTENT_DIR as $1 and $2, it
# makes a fresh data folder, $data (removed on exit), and `play`, which runs the script on its
# standard input against it headless with a fixed seed, the output in $data/out.
set -u
exe=$1 content=$2
base=${VD_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$base"
data=$(mktemp -d "$base/vd-playtest-XXXXXX")
trap 'rm -rf "$data"' EXIT
play() { "$exe" --headless --seed 7 --content "$content" --data-dir "$data" --script - >"$data/out" 2>&1; }
