#!/usr/bin/env python3
"""Compares a screenshot with a reference picture of the same size.

A pixel differs when one of its channels is more than PIXEL_TOLERANCE apart; the pictures match
when at most DIFFERING_SHARE of the pixels differ and the mean difference over every channel is at
most MEAN_TOLERANCE. This allows what another build of the software rasteriser may change (a
rounding on an edge, a step of the texture filter) and refuses a change anyone would see: a shadow
gone or moved, a texture or colour changed, a model moved by a few pixels.

Usage: png_diff.py ACTUAL REFERENCE DIFF_OUT
Exit 0 when they match; 1 (writing DIFF_OUT: the reference darkened, the differing pixels in
magenta) with a line that says by how much."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_check import read_png  # noqa: E402

PIXEL_TOLERANCE = 24
DIFFERING_SHARE = 0.001
MEAN_TOLERANCE = 0.6


def write_png(path, width, height, rgb_rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(row) for row in rgb_rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    actual_path, reference_path, diff_path = sys.argv[1:4]
    aw, ah, ac, a_rows = read_png(actual_path)
    rw, rh, rc, r_rows = read_png(reference_path)
    if (aw, ah) != (rw, rh):
        print(f"{actual_path}: {aw}x{ah}, the reference {reference_path} is {rw}x{rh}")
        return 1
    differing, total = 0, 0
    diff_rows = []
    for y in range(ah):
        a, r = a_rows[y], r_rows[y]
        out = bytearray(aw * 3)
        for x in range(aw):
            pa, pr = a[x * ac:x * ac + 3], r[x * rc:x * rc + 3]
            d = [abs(pa[i] - pr[i]) for i in range(3)]
            total += d[0] + d[1] + d[2]
            if max(d) > PIXEL_TOLERANCE:
                differing += 1
                out[x * 3:x * 3 + 3] = b"\xff\x00\xff"
            else:
                out[x * 3:x * 3 + 3] = bytes(v // 3 for v in pr)
        diff_rows.append(out)
    share = differing / (aw * ah)
    mean = total / (aw * ah * 3)
    if share <= DIFFERING_SHARE and mean <= MEAN_TOLERANCE:
        print(f"{actual_path}: matches the reference ({differing} pixels differ, {share:.4%}; "
              f"mean difference {mean:.3f})")
        return 0
    write_png(diff_path, aw, ah, diff_rows)
    print(f"{actual_path}: differs from the reference {reference_path}: {differing} pixels "
          f"({share:.3%}, at most {DIFFERING_SHARE:.3%}) differ by more than {PIXEL_TOLERANCE} "
          f"in a channel; mean difference {mean:.3f} (at most {MEAN_TOLERANCE}); the difference "
          f"is in {diff_path}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
