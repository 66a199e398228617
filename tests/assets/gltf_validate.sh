#!/usr/bin/env bash
# The Khronos glTF validator (tools/gltf-validate) on the shipped models, and on broken copies
# to show it fails and names the file. Without node or the validator package it fails and says
# how to install it.
# Usage: gltf_validate.sh NODE shipped|faults
set -u
node=${1:-}
mode=${2:?usage: $0 NODE shipped|faults}
root=$(cd "$(dirname "$0")/../.." && pwd)
validate="$root/tools/gltf-validate/validate.js"
if [ -z "$node" ] || ! command -v "$node" >/dev/null; then
  echo "FAILED: node is not installed (scripts/install-deps installs it and the validator)" >&2
  exit 1
fi

if [ "$mode" = shipped ]; then
  exec "$node" "$validate" "$root/content/models"
fi

# The app tests' helpers, with node as the program under test: scratch, fail, run, finish.
source "$root/tests/app/common.sh" "$node"

# expect_error NAME PATTERN: the validator fails on the folder NAME, naming its file and PATTERN.
expect_error() {
  run "$1" '' "$validate" "$scratch/$1"
  [ "$code" -ne 0 ] || fail "$1: the validator passed it: $out"
  printf '%s\n' "$out" "$err" | grep -qE -- "$2" || fail "$1: no line matches $2: $out $err"
}

good="$root/content/models/vehicles/hatchback.glb"
mkdir -p "$scratch/truncated" "$scratch/edited" "$scratch/mixed" "$scratch/empty"
# cut in the middle of the binary chunk
head -c "$(($(stat -c %s "$good") / 2))" "$good" >"$scratch/truncated/hatchback.glb"
# an accessor that claims more vertices than its buffer view holds
python3 - "$good" "$scratch/edited/hatchback.glb" <<'PY'
import json, struct, sys
data = open(sys.argv[1], 'rb').read()
n = struct.unpack_from('<I', data, 12)[0]
doc = json.loads(data[20:20 + n])
doc['accessors'][0]['count'] *= 50
text = json.dumps(doc).encode()
text += b' ' * (-len(text) % 4)
rest = data[20 + n:]
out = struct.pack('<III', 0x46546C67, 2, 20 + len(text) + len(rest))
out += struct.pack('<II', len(text), 0x4E4F534A) + text + rest
open(sys.argv[2], 'wb').write(out)
PY
# one broken file among good ones still fails the run
cp "$root"/content/models/props/cone.glb "$root"/content/models/props/crate.glb "$scratch/mixed/"
cp "$scratch/edited/hatchback.glb" "$scratch/mixed/zz.glb"

expect_error truncated 'truncated/hatchback\.glb: error'
expect_error edited 'edited/hatchback\.glb: error ACCESSOR_TOO_LONG'
expect_error mixed 'mixed/zz\.glb: error'
expect_error empty 'no \.glb or \.gltf file'
run good '' "$validate" "$scratch/mixed/cone.glb"
expect_code 0 "a good file"
finish
