#!/usr/bin/env python3
"""Makes height pictures as 16-bit greyscale PNG files: black is the terrain's 0, white its height
scale; the first row is the terrain's -Z edge, the first column its -X edge. Plain Python, the same
bytes on every run.

Usage: python3 tools/assets/heightmaps.py OUT_DIR            (the terrain fixture's hill.png)
       python3 tools/assets/heightmaps.py --levels CONTENT   (the levels' ground, CONTENT/terrain)
"""
import json
import math
import os
import re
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


# The levels' ground. Each picture is sampled over its terrain's size, in metres from the
# terrain's centre (mx across, mz along +Z), and returns 0..1 of its height scale.

def rolling(phase):
    """Rolling hills of about 0.1..0.9, long waves along Z crossed by shorter ones across."""
    def value(mx, mz):
        a = math.sin(mx / 23.0 + 0.7 + phase) * math.cos(mz / 31.0 + phase)
        b = math.sin((mx + 2.0 * mz) / 57.0 + 2.0 * phase)
        return 0.5 + 0.25 * a + 0.15 * b
    return value


def catmull_rom(points, step=1.0):
    """The centripetal Catmull-Rom curve through points (as the game's roads run), every ~step m."""
    if len(points) < 2:
        return list(points)
    ends = [tuple(2 * a - b for a, b in zip(points[0], points[1]))] + list(points) + \
        [tuple(2 * a - b for a, b in zip(points[-1], points[-2]))]
    out = []
    for i in range(1, len(ends) - 2):
        p0, p1, p2, p3 = ends[i - 1], ends[i], ends[i + 1], ends[i + 2]

        def knot(t, a, b):
            return t + max(math.dist(a, b), 1e-6) ** 0.5
        t0 = 0.0
        t1 = knot(t0, p0, p1)
        t2 = knot(t1, p1, p2)
        t3 = knot(t2, p2, p3)
        n = max(1, int(math.dist(p1, p2) / step))
        for k in range(n):
            t = t1 + (t2 - t1) * k / n

            def lerp(a, b, ta, tb):
                w = (t - ta) / (tb - ta)
                return tuple(x + (y - x) * w for x, y in zip(a, b))
            a1, a2, a3 = lerp(p0, p1, t0, t1), lerp(p1, p2, t1, t2), lerp(p2, p3, t2, t3)
            b1, b2 = lerp(a1, a2, t0, t2), lerp(a2, a3, t1, t3)
            out.append(lerp(b1, b2, t1, t2))
    out.append(tuple(points[-1]))
    return out


def level_road(content, level_file, road_name):
    """A level's road as (world x, y, z, width) every metre, read from its level file."""
    text = open(os.path.join(content, level_file)).read()
    level = json.loads(re.sub(r'^\s*//.*$', '', text, flags=re.M))
    for objects in level['objects'].values():
        for world in objects:
            for child in world.get('children', []):
                if child.get('name') != road_name:
                    continue
                ox, oy, oz = child.get('position', [0, 0, 0])
                road = next(c for c in child['components'] if c['type'] == 'Road')
                pts = [tuple(p['position']) for p in road['points']]
                width = max(p['width'] for p in road['points'])
                return [(x + ox, y + oy, z + oz, width) for x, y, z in catmull_rom(pts)]
    raise KeyError(level_file + ': no road ' + road_name)


def ridge(samples, centre, height_scale, slope=1.6, shoulder=1.5):
    """Ground that carries a road along a ridge: level with it beside its edges, then falling
    away `slope` metres a metre to 0, so that a car off the edge falls to the valley floor."""
    cx, cz = centre
    cell = 2.0
    grid = {}
    for x, y, z, width in samples:
        reach = width / 2 + shoulder + y / slope
        for gx in range(int((x - cx - reach) // cell), int((x - cx + reach) // cell) + 2):
            for gz in range(int((z - cz - reach) // cell), int((z - cz + reach) // cell) + 2):
                d = math.hypot(gx * cell + cx - x, gz * cell + cz - z)
                h = y - 0.3 - slope * max(0.0, d - width / 2 - shoulder)
                if h > grid.get((gx, gz), 0.0):
                    grid[(gx, gz)] = h

    def value(mx, mz):
        fx, fz = mx / cell, mz / cell
        ix, iz = math.floor(fx), math.floor(fz)
        wx, wz = fx - ix, fz - iz
        h = 0.0
        for dx, dz, w in ((0, 0, (1 - wx) * (1 - wz)), (1, 0, wx * (1 - wz)),
                          (0, 1, (1 - wx) * wz), (1, 1, wx * wz)):
            h += w * grid.get((ix + dx, iz + dz), 0.0)
        # rough scree on the valley floor
        h = max(h, 1.5 + 1.5 * math.sin(mx / 7.0) * math.cos(mz / 9.0))
        return h / height_scale
    return value


# Each level's ground: file, samples across X and along Z, size in metres, and its heights.
LEVEL_2 = {'file': 'terrain/level_2.png', 'samples': (131, 261), 'size': (260.0, 520.0)}
LEVEL_4 = {'file': 'terrain/level_4.png', 'samples': (193, 225), 'size': (240.0, 280.0),
           'centre': (180.0, 95.0), 'height_scale': 60.0}
LEVEL_6 = {'file': 'terrain/level_6.png', 'samples': (201, 301), 'size': (400.0, 600.0)}


def write_level(content, level, value):
    columns, rows = level['samples']
    size_x, size_z = level['size']

    def pixel(x, y):
        return max(0.0, min(1.0, value((x / (columns - 1) - 0.5) * size_x,
                                       (y / (rows - 1) - 0.5) * size_z)))
    path = os.path.join(content, level['file'])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_grey16(path, columns, rows, pixel)
    print('height picture', level['file'], os.path.getsize(path), 'bytes')


def make_levels(content):
    write_level(content, LEVEL_2, rolling(0.0))
    pass_road = level_road(content, 'levels/default/4.json', 'Road')
    write_level(content, LEVEL_4, ridge(pass_road, LEVEL_4['centre'], LEVEL_4['height_scale']))
    write_level(content, LEVEL_6, rolling(1.9))
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == '--levels':
        return make_levels(argv[2])
    if len(argv) != 2 or argv[1].startswith('-'):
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
