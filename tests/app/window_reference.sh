# The reference picture: a fixture scene (tests/content/render: one textured model on the ground,
# the sun, its shadow, the sky) drawn in the window under Xvfb with llvmpipe, shadows and
# multisampling at their defaults set in the data folder, compared with the committed
# window_reference.png within png_diff.py's tolerance. A changed picture fails, and its screenshot
# and the difference (differing pixels in magenta) are written beside the build:
# window_reference-actual.png and window_reference-diff.png in the test's folder there.
# VD_UPDATE_REFERENCE=1 writes the screenshot as the new reference instead (look at it first).
source "$(dirname "$0")/common.sh" "$@"
here="$(cd "$(dirname "$0")" && pwd)"
window_setup Xvfb python3
export LP_NUM_THREADS=2

mkdir -p "$scratch/data"
printf '{"shadows": 2, "multisampling": 4}\n' >"$scratch/data/settings.json"
in_xvfb "$exe" --data-dir "$scratch/data" \
  --content "$here/../content/render" --script - \
  <<<"frames 3"$'\n'"screenshot $scratch/shot.png" >"$scratch/out" 2>&1
code=$?
out=$(cat "$scratch/out")
err=""
expect_code 0 "the reference scene"
expect_lines '^\[(error|warning)\]' 0 "no error or warning drawing the reference scene"
expect_lines '^\[info\] Window: shadows 1024 texels, 1 taps, multisampling 4x' 1 "the settings read"

reference="$here/window_reference.png"
if [ -s "$scratch/shot.png" ]; then
  cp "$scratch/shot.png" "$PWD/window_reference-actual.png"
  if [ "${VD_UPDATE_REFERENCE:-}" = 1 ]; then
    cp "$scratch/shot.png" "$reference"
    echo "wrote $reference"
  else
    python3 "$here/png_diff.py" "$scratch/shot.png" "$reference" "$PWD/window_reference-diff.png" ||
      fail "the picture is not the reference (see $PWD/window_reference-diff.png)"
  fi
else
  fail "no screenshot"
fi
finish
