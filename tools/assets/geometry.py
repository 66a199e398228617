"""Low-poly solids for the game's models, in glTF's axes (+Y up, +Z forward, metres).

Plain Python: a Mesh gathers faces (corner positions, one material name, per-corner UVs, flat or
smooth); models.py turns it into a Blender mesh. Every solid is closed and its faces point
outwards (each face is turned to match the direction it should face).
"""
import math


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def newell(points):
    n = [0.0, 0.0, 0.0]
    for i, p in enumerate(points):
        q = points[(i + 1) % len(points)]
        n[0] += (p[1] - q[1]) * (p[2] + q[2])
        n[1] += (p[2] - q[2]) * (p[0] + q[0])
        n[2] += (p[0] - q[0]) * (p[1] + q[1])
    return tuple(n)


def box_uv(points, normal, scale):
    """UVs by projection on the plane the face mostly faces, `scale` metres a tile."""
    ax = [abs(c) for c in normal]
    out = []
    for x, y, z in points:
        if ax[1] >= ax[0] and ax[1] >= ax[2]:
            out.append((x / scale, -z / scale if normal[1] > 0 else z / scale))
        elif ax[0] >= ax[2]:
            out.append((-z / scale if normal[0] > 0 else z / scale, y / scale))
        else:
            out.append((x / scale if normal[2] > 0 else -x / scale, y / scale))
    return out


class Mesh:
    def __init__(self):
        self.faces = []  # (points, material, uvs, smooth)

    def face(self, points, material, facing=None, uvs=None, smooth=False, uv_scale=1.0,
             uv_swap=False):
        """One polygon. `facing`: the direction it must face (its corners are reversed if they
        wind the other way)."""
        points = list(points)
        n = newell(points)
        if facing is not None and dot(n, facing) < 0:
            points.reverse()
            if uvs is not None:
                uvs = list(reversed(uvs))
            n = tuple(-c for c in n)
        if uvs is None:
            uvs = box_uv(points, n, uv_scale)
            if uv_swap:
                uvs = [(v, u) for u, v in uvs]
        self.faces.append((points, material, list(uvs), smooth))

    def extend(self, other, offset=(0.0, 0.0, 0.0)):
        for points, material, uvs, smooth in other.faces:
            self.faces.append(([(p[0] + offset[0], p[1] + offset[1], p[2] + offset[2])
                                for p in points], material, uvs, smooth))

    def bounds(self):
        pts = [p for f in self.faces for p in f[0]]
        return (tuple(min(p[i] for p in pts) for i in range(3)),
                tuple(max(p[i] for p in pts) for i in range(3)))


# ---- solids ------------------------------------------------------------------------------------

def box(m, center, size, material, uv_scale=1.0, uv_swap=False):
    cx, cy, cz = center
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    for axis in range(3):
        for sign in (-1, 1):
            pts = []
            for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = sign
                p[(axis + 1) % 3] = a
                p[(axis + 2) % 3] = b
                pts.append((cx + p[0] * hx, cy + p[1] * hy, cz + p[2] * hz))
            facing = [0.0, 0.0, 0.0]
            facing[axis] = sign
            m.face(pts, material, facing, uv_scale=uv_scale, uv_swap=uv_swap)


def _map(axis, a, b, d):
    """A profile point (a, b) at depth d along the extrusion axis."""
    if axis == 'x':
        return (d, b, a)
    if axis == 'z':
        return (a, b, d)
    return (a, d, b)  # 'y'


def _axis_vector(axis, sign):
    return {'x': (sign, 0, 0), 'y': (0, sign, 0), 'z': (0, 0, sign)}[axis]


def prism(m, axis, profile, d0, d1, material, side_material=None, taper=None, uv_scale=1.0,
          uv_swap=False, smooth=False):
    """A closed polygon profile (a, b) extruded along `axis` from d0 to d1. For axis 'x' a is z
    and b is y; for 'z' a is x and b is y; for 'y' a is x and b is z. `material` is one name or
    a function of the edge's index (edge i runs from point i to point i + 1). `taper(a, b)`: how
    far a point is drawn in from both ends (a car's narrower roof)."""
    n = len(profile)
    area = sum(profile[i][0] * profile[(i + 1) % n][1] - profile[(i + 1) % n][0] * profile[i][1]
               for i in range(n))
    orient = 1.0 if area > 0 else -1.0
    lo = d0 if d0 < d1 else d1
    hi = d1 if d0 < d1 else d0

    def at(i, end):
        a, b = profile[i]
        t = taper(a, b) if taper else 0.0
        return _map(axis, a, b, hi - t if end else lo + t)

    mat = material if callable(material) else (lambda i: material)
    side = side_material if side_material is not None else mat(0)
    m.face([at(i, False) for i in range(n)], side, _axis_vector(axis, -1), uv_scale=uv_scale,
           uv_swap=uv_swap)
    m.face([at(i, True) for i in range(n)], side, _axis_vector(axis, 1), uv_scale=uv_scale,
           uv_swap=uv_swap)
    for i in range(n):
        j = (i + 1) % n
        da = profile[j][0] - profile[i][0]
        db = profile[j][1] - profile[i][1]
        out = _map(axis, orient * db, -orient * da, 0.0)
        m.face([at(i, False), at(j, False), at(j, True), at(i, True)], mat(i), out,
               uv_scale=uv_scale, uv_swap=uv_swap, smooth=smooth)


def _ring(axis, center, radius, d, seg, phase=0.0):
    pts = []
    for k in range(seg):
        t = 2 * math.pi * (k + phase) / seg
        a, b = radius * math.cos(t), radius * math.sin(t)
        if axis == 'x':
            pts.append((center[0] + d, center[1] + b, center[2] + a))
        elif axis == 'y':
            pts.append((center[0] + a, center[1] + d, center[2] + b))
        else:
            pts.append((center[0] + a, center[1] + b, center[2] + d))
    return pts


def disc_uv(seg, phase=0.0, flip=False):
    out = []
    for k in range(seg):
        t = 2 * math.pi * (k + phase) / seg
        u = 0.5 + 0.5 * math.cos(t)
        v = 0.5 + 0.5 * math.sin(t)
        out.append((1.0 - u if flip else u, v))
    return out


def cylinder(m, axis, center, radius, length, seg, material, cap_material=None, radius_top=None,
             cap_uv=None, smooth=True, caps=(True, True), phase=0.5):
    """A cylinder (or a frustum, radius_top at the + end) along `axis` centred on `center`.
    cap_uv 'disc' maps each cap on the whole texture (a coin's face)."""
    r1 = radius if radius_top is None else radius_top
    lo = _ring(axis, center, radius, -length / 2, seg, phase)
    hi = _ring(axis, center, max(r1, 1e-4), length / 2, seg, phase)
    cap = cap_material if cap_material is not None else material
    if caps[0]:
        uvs = disc_uv(seg, phase, flip=True) if cap_uv == 'disc' else None
        m.face(lo, cap, _axis_vector(axis, -1), uvs=uvs)
    if caps[1] and r1 > 0:
        uvs = disc_uv(seg, phase) if cap_uv == 'disc' else None
        m.face(hi, cap, _axis_vector(axis, 1), uvs=uvs)
    c = list(center)
    for k in range(seg):
        j = (k + 1) % seg
        mid = [(lo[k][i] + lo[j][i] + hi[k][i] + hi[j][i]) / 4 - c[i] for i in range(3)]
        ai = 'xyz'.index(axis)
        mid[ai] = 0.0
        quad = [lo[k], lo[j], hi[j], hi[k]]
        uvs = [(k / seg * 4, 0.0), (j / seg * 4 if j else 4.0, 0.0),
               (j / seg * 4 if j else 4.0, 1.0), (k / seg * 4, 1.0)]
        m.face(quad, material, tuple(mid), uvs=uvs, smooth=smooth)


def tube(m, axis, center, r_out, r_in, length, seg, material, inner_material=None, smooth=True,
         phase=0.5):
    """A tyre-like ring: outer and inner walls and two flat annular ends. With phase 0 and seg
    a multiple of 4 a corner sits at each end of both diameters across the axis, so the bounds
    give the radius."""
    inner = inner_material if inner_material is not None else material
    ai = 'xyz'.index(axis)
    c = list(center)
    rings = {}
    for name, r, d in (('ol', r_out, -length / 2), ('oh', r_out, length / 2),
                       ('il', r_in, -length / 2), ('ih', r_in, length / 2)):
        rings[name] = _ring(axis, center, r, d, seg, phase)
    for k in range(seg):
        j = (k + 1) % seg
        for lo, hi, sign, mat in (('ol', 'oh', 1, material), ('il', 'ih', -1, inner)):
            quad = [rings[lo][k], rings[lo][j], rings[hi][j], rings[hi][k]]
            mid = [sign * ((quad[0][i] + quad[1][i]) / 2 - c[i]) for i in range(3)]
            mid[ai] = 0.0
            m.face(quad, mat, tuple(mid), smooth=smooth)
        for o, i_, sign in (('ol', 'il', -1), ('oh', 'ih', 1)):
            quad = [rings[o][k], rings[o][j], rings[i_][j], rings[i_][k]]
            m.face(quad, material, _axis_vector(axis, sign))


def arch(m, r_in, r_out, depth, seg, material, center=(0.0, 0.0, 0.0), start=0.0, end=math.pi,
         material_of=None):
    """A square-section arc in the XY plane (an arch over a road running along Z)."""
    cx, cy, cz = center

    def p(r, t, z):
        return (cx + r * math.cos(t), cy + r * math.sin(t), cz + z)

    for k in range(seg):
        t0 = start + (end - start) * k / seg
        t1 = start + (end - start) * (k + 1) / seg
        tm = (t0 + t1) / 2
        mat = material_of(k) if material_of else material
        out = (math.cos(tm), math.sin(tm), 0.0)
        m.face([p(r_out, t0, -depth / 2), p(r_out, t1, -depth / 2), p(r_out, t1, depth / 2),
                p(r_out, t0, depth / 2)], mat, out)
        m.face([p(r_in, t0, -depth / 2), p(r_in, t1, -depth / 2), p(r_in, t1, depth / 2),
                p(r_in, t0, depth / 2)], mat, tuple(-c for c in out))
        for z, sign in ((-depth / 2, -1), (depth / 2, 1)):
            m.face([p(r_in, t0, z), p(r_out, t0, z), p(r_out, t1, z), p(r_in, t1, z)], mat,
                   (0, 0, sign))
    for t, sign in ((start, -1), (end, 1)):
        tangent = (-math.sin(t) * sign, math.cos(t) * sign, 0.0)
        m.face([p(r_in, t, -depth / 2), p(r_out, t, -depth / 2), p(r_out, t, depth / 2),
                p(r_in, t, depth / 2)], material_of(0) if material_of else material, tangent)


def icosphere(m, center, radius, material, jitter=0.0, seed=1, squash=1.0):
    """A once-subdivided icosahedron, its corners pushed in and out a little (a tree's crown)."""
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t),
             (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
             (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
             (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    verts = [tuple(c / math.sqrt(1 + t * t) for c in v) for v in verts]
    cache = {}

    def mid(a, b):
        key = (min(a, b), max(a, b))
        if key not in cache:
            v = [(verts[a][i] + verts[b][i]) / 2 for i in range(3)]
            ln = math.sqrt(sum(c * c for c in v))
            verts.append(tuple(c / ln for c in v))
            cache[key] = len(verts) - 1
        return cache[key]

    fine = []
    for a, b, c in faces:
        ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
        fine += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
    scaled = []
    for k, v in enumerate(verts):
        h = ((k + 1) * 2654435761 + seed * 97) % 1000 / 1000.0
        r = radius * (1 + jitter * (h - 0.5))
        scaled.append((center[0] + v[0] * r, center[1] + v[1] * r * squash, center[2] + v[2] * r))
    for a, b, c in fine:
        pts = [scaled[a], scaled[b], scaled[c]]
        n = tuple(sum(p[i] for p in pts) / 3 - center[i] for i in range(3))
        m.face(pts, material, n)
