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

finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "ok"
}
