# --map MODE LEVEL FILE writes the level's map headless: the gameplay fixture's level 2 (its start
# at [20, 1, 0], flags 30, 60 and 90 m up +Z) on 10 m of ground round them at 4 pixels a metre,
# +Z up the picture and +X to the left: the first flag 70 m below the top, the vehicle 100 m, its
# heading (+X) drawn to its left. A mode or level that is
# not there, or a file that cannot be written, is exit code 2 and says why.
source "$(dirname "$0")/common.sh" "$@"
fixture="$(dirname "$0")/../content/gameplay"
here="$(dirname "$0")"

run map '' --map Default 2 "$scratch/l2.png" --content "$fixture"
expect_code 0 "the map written"
expect_lines "^Map of Default level 2 written to $scratch/l2.png\$" 1 "says where"
# pixels FILE WIDTH HEIGHT X,Y=R,G,B...: the picture's size and its pixels, exactly.
pixels() {
  python3 - "$here" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from png_check import read_png
width, height, channels, rows = read_png(sys.argv[2])
bad = [] if (width, height) == (int(sys.argv[3]), int(sys.argv[4])) else [f"size {width}x{height}"]
for pixel in sys.argv[5:]:
    at, rgb = pixel.split("=")
    x, y = map(int, at.split(","))
    got = tuple(rows[y][x * channels:x * channels + 3])
    if got != tuple(map(int, rgb.split(","))):
        bad.append(f"at {at}: {got}, expected {rgb}")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
}
pixels "$scratch/l2.png" 80 440 40,280=255,217,26 40,160=255,217,26 40,40=255,217,26 \
  40,400=51,128,255 30,400=51,128,255 50,400=51,77,51 5,5=51,77,51 40,220=51,77,51 ||
  fail "the map does not show the flags and the vehicle (facing +X, to the left) where they are"

run nolevel '' --map Default 7 "$scratch/x.png" --content "$fixture"
expect_code 2 "no level 7"
[[ "$err" == *"--map: no level 7 of mode Default (the levels: Default 1-3, Endless 1-1)"* ]] ||
  fail "no level 7: $err"
run nomode '' --map Downhill 1 "$scratch/x.png" --content "$fixture"
expect_code 2 "no such mode"
run badlevel '' --map Default two "$scratch/x.png" --content "$fixture"
expect_code 2 "a level that is no number"
[[ "$err" == *"LEVEL must be a whole number from 1, not two"* ]] || fail "bad level: $err"
run nowrite '' --map Default 2 "$scratch/no/such/folder/x.png" --content "$fixture"
expect_code 2 "an unwritable file"
[[ "$err" == *"--map: cannot write $scratch/no/such/folder/x.png"* ]] || fail "unwritable: $err"
finish
