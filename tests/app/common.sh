# Shared by the end-to-end tests: the executable under test, a scratch data folder, and checks.
# Usage from a test: source "$(dirname "$0")/common.sh" "$@"
set -u

exe=${1:?usage: $0 PATH_TO_VORLAN_DRIVE}
base=${VD_TEST_TMP:-${TMPDIR:-/tmp}}
mkdir -p "$base"
scratch=$(mktemp -d "$base/vd-app-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# run NAME STDIN ARGS...: runs the executable; sets code, out (stdout) and err (stderr).
run() {
  local name=$1 input=$2
  shift 2
  printf '%s' "$input" >"$scratch/$name.in"
  "$exe" "$@" <"$scratch/$name.in" >"$scratch/$name.out" 2>"$scratch/$name.err"
  code=$?
  out=$(cat "$scratch/$name.out")
  err=$(cat "$scratch/$name.err")
}

expect_code() {
  [ "$code" -eq "$1" ] || fail "$2: exit code $code, expected $1 (stdout: $out) (stderr: $err)"
}

# expect_lines PATTERN COUNT WHAT: exactly COUNT stdout lines match the extended regex.
expect_lines() {
  local n
  n=$(printf '%s\n' "$out" | grep -cE -- "$1")
  [ "$n" -eq "$2" ] || fail "$3: $n lines match $1, expected $2 (stdout: $out)"
}

# window_setup TOOL...: the window tests' start: each tool present (else the test fails), SDL with
# no sound device, and no leak report under the sanitizers: D-Bus (through SDL) and Mesa's driver
# keep allocations past exit, and the driver is unloaded before the report, so its frames cannot
# be suppressed by name. Leaks of our own code are checked by the headless tests; every other
# finding still fails the run.
window_setup() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { fail "$tool is missing: run scripts/install-deps"; finish; }
  done
  # No sound card in a test: the null device (a test that records sound picks the wave writer).
  export ALSOFT_DRIVERS=null
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# window_fixture_start: the script lines that take the window fixture (tests/content/window) past
# its consent panel and through its menu into its level.
window_fixture_start() {
  printf '%s\n' 'frames 2' 'click /Canvas/PrivacyPanel/Accept' 'frames 40' 'click /Canvas/Menu/Play' \
    'frames 30' 'expect screen GamePlay'
}

# in_xvfb COMMAND...: runs COMMAND against an X server of its own (Xvfb, one 1280x720x24 screen) on
# a display number the server takes itself (-displayfd), so that window tests run side by side;
# returns the command's exit code (125 if the server did not start).
in_xvfb() {
  local fifo="$scratch/xvfb.fifo" server display="" status=0
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$fifo" >>"$scratch/xvfb.log" 2>&1 &
  server=$!
  read -r -t 60 display <"$fifo" || true
  if [ -z "$display" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    echo "in_xvfb: Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2
    return 125
  fi
  DISPLAY=":$display" "$@" || status=$?
  kill "$server"
  wait "$server" 2>/dev/null
  return "$status"
}

finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "ok"
}
