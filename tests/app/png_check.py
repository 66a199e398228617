#!/usr/bin/env python3
"""Checks a screenshot of the window: a PNG of 8-bit RGB or RGBA with at least MIN distinct
colours, each expected colour at its point (canvas pixels from the top-left of a 1280x720
window), within TOLERANCE per channel, and each refused colour nowhere in its rectangle (X1,Y1 to
X2,Y2, sampled every 4 pixels) as a patch of 3 x 3 samples: a panel laid over what must stay in
view (a thin dark pole or the edge of a shaded tree in the scene is no panel).

Usage: png_check.py FILE MIN_COLOURS [X,Y=R,G,B | X1,Y1:X2,Y2!=R,G,B ...]
Exit 0 when every check holds; 1 with one line per failed check."""
import struct
import sys
import zlib

TOLERANCE = 12


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("only 8-bit RGB or RGBA without interlacing")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def main():
    path, minimum = sys.argv[1], int(sys.argv[2])
    width, height, channels, rows = read_png(path)
    failures = []
    colours = set()
    for row in rows[::4]:
        for x in range(0, width * channels, channels * 4):
            colours.add(row[x:x + 3])
    if len(colours) < minimum:
        failures.append(f"{len(colours)} distinct colours, expected at least {minimum}")

    def colour_at(x, y):
        # The canvas fills a 1280x720 window exactly; scale for another size.
        px, py = x * width // 1280, y * height // 720
        return tuple(rows[py][px * channels:px * channels + 3])

    def near(have, want):
        return all(abs(a - b) <= TOLERANCE for a, b in zip(have, want))

    for check in sys.argv[3:]:
        if "!=" in check:
            box, refused = check.split("!=")
            refused = tuple(int(v) for v in refused.split(","))
            (x1, y1), (x2, y2) = ((int(v) for v in corner.split(",")) for corner in box.split(":"))
            found = {(x, y) for y in range(y1, y2 + 1, 4) for x in range(x1, x2 + 1, 4)
                     if near(colour_at(x, y), refused)}
            patches = sorted((y, x) for x, y in found
                             if all((x + 4 * dx, y + 4 * dy) in found
                                    for dx in range(3) for dy in range(3)))
            if patches:
                failures.append(f"{box}: colour {refused} in {len(patches)} patches, first at "
                                f"{patches[0][1]},{patches[0][0]}; expected none")
            continue
        point, want = check.split("=")
        x, y = (int(v) for v in point.split(","))
        want = tuple(int(v) for v in want.split(","))
        have = colour_at(x, y)
        if not near(have, want):
            failures.append(f"at {x},{y}: colour {have}, expected {want}")
    for failure in failures:
        print(f"{path}: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
