#!/usr/bin/env python3
"""Makes the height pictures of the terrain fixtures as 16-bit greyscale PNG files: black is the
terrain's 0, white its height scale; the first row is the terrain's -Z edge, the first column its
-X edge. Plain Python, the same bytes on every run.

Usage: python3 tools/assets/heightmaps.py OUT_DIR
"""
import math
import os
import struct
import sys
import zlib


def write_grey16(path, width, height, value):
    """value(x, y) -> 0..1."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            v = max(0, min(65535, int(round(value(x, y) * 65535.0))))
            raw.extend(struct.pack('>H', v))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 16, 0, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


# hill.png: 129 x 129 samples over 240 m: a broad round hill in the middle (a road runs over it
# along Z) and a steep rocky peak beside it.
HILL_SIZE = 129
HILL_METRES = 240.0


def hill(x, y):
    mx = (x / (HILL_SIZE - 1) - 0.5) * HILL_METRES
    mz = (y / (HILL_SIZE - 1) - 0.5) * HILL_METRES
    broad = math.exp(-(mx * mx + mz * mz) / (2.0 * 45.0 * 45.0))
    px, pz = mx - 70.0, mz - 55.0
    peak = math.exp(-(px * px + pz * pz) / (2.0 * 9.0 * 9.0))
    return min(1.0, broad + 1.6 * peak)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, 'hill.png')
    write_grey16(path, HILL_SIZE, HILL_SIZE, hill)
    print('height picture', 'hill.png', os.path.getsize(path), 'bytes')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
