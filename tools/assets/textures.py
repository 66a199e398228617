#!/usr/bin/env python3
"""Makes the game's textures as PNG files: procedural, from a fixed seed, the same bytes on every run.

Usage: python3 tools/assets/textures.py OUT_DIR

Plain Python (zlib for the PNG), so it runs with or without Blender. The ground textures tile in
both directions, the kerb and the road markings along their length (v), the coin faces not at all.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256


# ---- PNG ---------------------------------------------------------------------------------------

def write_png(path, width, height, channels, pixels):
    """pixels: rows of flat channel values 0..255 (bytearray per row)."""
    colour_type = {3: 2, 4: 6}[channels]
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        raw.extend(row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0))
    # sRGB rendering intent: the colours are meant as sRGB.
    png += chunk(b'sRGB', b'\x00')
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def image(width, height, channels, shade):
    """shade(x, y) -> tuple of floats 0..1, one per channel."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            for c in shade(x, y):
                row.append(max(0, min(255, int(round(c * 255.0)))))
        rows.append(row)
    return rows


# ---- noise -------------------------------------------------------------------------------------

def hash01(ix, iy, seed):
    """A lattice value in 0..1 from integer coordinates (integer hash, no global random state)."""
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xffffffff
    h = ((h ^ (h >> 13)) * 1274126177) & 0xffffffff
    h ^= h >> 16
    return (h & 0xffffff) / float(0xffffff)


def value_noise(u, v, period, seed):
    """Smooth value noise on a period x period lattice over the unit square: tiles at u, v = 1."""
    x = u * period
    y = v * period
    ix = int(math.floor(x))
    iy = int(math.floor(y))
    fx = x - ix
    fy = y - iy
    sx = fx * fx * (3 - 2 * fx)
    sy = fy * fy * (3 - 2 * fy)
    x0 = ix % period
    x1 = (ix + 1) % period
    y0 = iy % period
    y1 = (iy + 1) % period
    a = hash01(x0, y0, seed)
    b = hash01(x1, y0, seed)
    c = hash01(x0, y1, seed)
    d = hash01(x1, y1, seed)
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy


def fbm(u, v, base_period, octaves, seed, gain=0.5):
    total = 0.0
    amplitude = 1.0
    norm = 0.0
    period = base_period
    for o in range(octaves):
        total += amplitude * value_noise(u, v, period, seed + o * 101)
        norm += amplitude
        amplitude *= gain
        period *= 2
    return total / norm


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


# ---- the ground --------------------------------------------------------------------------------

def asphalt(x, y):
    u, v = x / SIZE, y / SIZE
    base = 0.17 + 0.06 * fbm(u, v, 4, 3, 11)
    grain = hash01(x, y, 12) - 0.5
    stone = hash01(x, y, 13)
    g = base + 0.05 * grain + (0.12 if stone > 0.985 else 0.0)
    return (g, g, g * 1.03)


def grass(x, y):
    u, v = x / SIZE, y / SIZE
    patches = fbm(u, v, 4, 3, 21)
    blades = value_noise(u, v * 0.25, 64, 22)
    dark = (0.13, 0.30, 0.08)
    light = (0.32, 0.52, 0.15)
    c = mix(dark, light, 0.35 + 0.5 * patches)
    c = mix(c, (0.42, 0.62, 0.20), 0.45 * smoothstep(0.6, 0.95, blades))
    n = 0.04 * (hash01(x, y, 23) - 0.5)
    return tuple(ch + n for ch in c)


def dirt(x, y):
    u, v = x / SIZE, y / SIZE
    n = fbm(u, v, 4, 4, 31)
    c = mix((0.30, 0.20, 0.12), (0.52, 0.39, 0.25), n)
    pebble = value_noise(u, v, 32, 32)
    c = mix(c, (0.60, 0.55, 0.48), 0.7 * smoothstep(0.82, 0.9, pebble))
    g = 0.05 * (hash01(x, y, 33) - 0.5)
    return tuple(ch + g for ch in c)


def rock(x, y):
    u, v = x / SIZE, y / SIZE
    strata = fbm(u, v * 3.0, 4, 3, 51)
    # Cracks where a smooth noise crosses its middle: thin dark lines that wander.
    crack = abs(fbm(u, v, 4, 2, 52) - 0.5)
    g = 0.38 + 0.22 * strata
    g -= 0.16 * (1.0 - smoothstep(0.0, 0.025, crack))
    n = 0.05 * (hash01(x, y, 53) - 0.5)
    return (g + n, g * 0.97 + n, g * 0.93 + n)


def concrete(x, y):
    u, v = x / SIZE, y / SIZE
    blotch = fbm(u, v, 2, 3, 41)
    g = 0.58 + 0.12 * blotch + 0.035 * (hash01(x, y, 42) - 0.5)
    # A formwork joint along the tile's edge, so tiled panels show their seams.
    if x < 2 or y < 2:
        g -= 0.12
    return (g, g * 0.99, g * 0.96)


# ---- the road ----------------------------------------------------------------------------------

def kerb(x, y):
    """Red and white blocks along v (the kerb's length), a dark joint between blocks."""
    red = (0.72, 0.08, 0.07)
    white = (0.92, 0.92, 0.90)
    c = red if y < SIZE // 2 else white
    if y % (SIZE // 2) < 3:
        c = (0.35, 0.33, 0.32)
    wear = 0.06 * (fbm(x / SIZE, y / SIZE, 8, 2, 51) - 0.5)
    top = 0.06 if x < SIZE // 8 else 0.0  # the rounded top edge catches more light
    return tuple(ch + wear + top for ch in c)


def road_markings(x, y):
    """White paint on transparent, laid across a road's width (u) and tiled along it (v):
    solid edge lines at both sides, a dashed centre line (paint half of each tile)."""
    u = (x + 0.5) / SIZE
    paint = 0.0
    if 0.03 <= u <= 0.07 or 0.93 <= u <= 0.97:
        paint = 1.0
    if 0.48 <= u <= 0.52 and y < SIZE // 2:
        paint = 1.0
    wear = fbm(x / SIZE, y / SIZE, 16, 2, 61)
    alpha = paint * (0.95 - 0.35 * smoothstep(0.6, 0.9, wear))
    return (0.95, 0.95, 0.92, alpha)


# ---- coins -------------------------------------------------------------------------------------

# A 5 x 7 pixel font for the values stamped on the pickups' coins.
DIGITS = {
    '0': ['01110', '10001', '10011', '10101', '11001', '10001', '01110'],
    '1': ['00100', '01100', '00100', '00100', '00100', '00100', '01110'],
    '2': ['01110', '10001', '00001', '00010', '00100', '01000', '11111'],
    '5': ['11111', '10000', '11110', '00001', '00001', '10001', '01110'],
}

METALS = {
    'gold': ((0.98, 0.78, 0.20), (0.78, 0.52, 0.08)),
    'silver': ((0.90, 0.92, 0.95), (0.58, 0.62, 0.68)),
    'bronze': ((0.86, 0.52, 0.26), (0.56, 0.30, 0.13)),
}


def star(px, py, points=5, outer=0.42, inner=0.18):
    """Inside a star centred on the origin (px, py in -0.5..0.5)."""
    r = math.hypot(px, py)
    if r > outer:
        return False
    a = math.atan2(px, py) % (2 * math.pi / points)
    half = math.pi / points
    t = abs(a - half) / half  # 1 at a point, 0 between two points
    edge = inner + (outer - inner) * t ** 1.6
    return r <= edge


def text_cell(text, px, py, height):
    """Inside the text's pixels, the text centred on the origin, `height` tall."""
    cell = height / 7.0
    width = cell * (len(text) * 6 - 1)
    gx = (px + width / 2) / cell
    gy = (height / 2 - py) / cell
    if gx < 0 or gy < 0:
        return False
    col = int(gx)
    row = int(gy)
    if row >= 7:
        return False
    ch = col // 6
    sub = col % 6
    if ch >= len(text) or sub == 5:
        return False
    return DIGITS[text[ch]][row][sub] == '1'


def coin_face(metal, text):
    light, dark = METALS[metal]

    def at(px, py):
        r = math.hypot(px, py)
        if r > 0.5:
            return dark
        if r > 0.44:  # the rim, lit from the top left
            return mix(dark, light, 0.5 + 0.5 * (-px - py) / 0.7)
        if r > 0.41:
            return dark
        if text:  # the value, stamped dark so it reads from afar
            if text_cell(text, px, py, 0.34 if len(text) < 3 else 0.26):
                return mix(dark, (0.0, 0.0, 0.0), 0.35)
        elif star(px, py):
            return mix(light, (1.0, 1.0, 1.0), 0.25)
        return mix(dark, light, 0.72 + 0.2 * (-px - py))

    def shade(x, y):
        # 3 x 3 samples a pixel: smooth edges on the rim and the emblem.
        acc = [0.0, 0.0, 0.0]
        for sy in range(3):
            for sx in range(3):
                px = (x + (sx + 0.5) / 3) / SIZE - 0.5
                py = 0.5 - (y + (sy + 0.5) / 3) / SIZE
                c = at(px, py)
                for i in range(3):
                    acc[i] += c[i] / 9.0
        return tuple(acc)

    return shade


TEXTURES = [
    ('asphalt.png', 3, asphalt),
    ('grass.png', 3, grass),
    ('dirt.png', 3, dirt),
    ('rock.png', 3, rock),
    ('concrete.png', 3, concrete),
    ('kerb.png', 3, kerb),
    ('road_markings.png', 4, road_markings),
    ('coin_face.png', 3, coin_face('gold', None)),
    ('coin_face_50.png', 3, coin_face('bronze', '50')),
    ('coin_face_100.png', 3, coin_face('silver', '100')),
    ('coin_face_200.png', 3, coin_face('gold', '200')),
]


def main(argv):
    # An option is never taken for the output folder ("--help" once became one).
    if len(argv) != 2 or argv[1].startswith('-'):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, channels, shade in TEXTURES:
        write_png(os.path.join(out, name), SIZE, SIZE, channels, image(SIZE, SIZE, channels, shade))
        print('texture', name, os.path.getsize(os.path.join(out, name)), 'bytes')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
