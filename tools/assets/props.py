"""The props the levels use, one node each (named as the file). Standing props have their origin
on the ground under their centre; the pickups and the coin, which float and spin, at their
centre. Long props (barrier, gate, arch) run across x.
"""
import math

import geometry as g


def one(name, mesh):
    return [(name, mesh, (0.0, 0.0, 0.0))]


def cone():
    m = g.Mesh()
    g.box(m, (0, 0.02, 0), (0.5, 0.04, 0.5), 'black_rubber')
    h = 0.86
    r0, r1 = 0.19, 0.035

    def radius(y):
        return r0 + (r1 - r0) * (y - 0.04) / h

    bands = [(0.04, 0.36, 'cone_orange'), (0.36, 0.56, 'white'), (0.56, 0.9, 'cone_orange')]
    for y0, y1, mat in bands:
        g.cylinder(m, 'y', (0, (y0 + y1) / 2, 0), radius(y0), y1 - y0, 16, mat,
                   radius_top=radius(y1), caps=(y0 == 0.04, y1 == 0.9))
    return one('cone', m)


def barrier():
    """A 2 m concrete road barrier with a red and white band along its top."""
    m = g.Mesh()
    profile = [(0.3, 0.0), (0.3, 0.08), (0.12, 0.32), (0.08, 0.8), (-0.08, 0.8), (-0.12, 0.32),
               (-0.3, 0.08), (-0.3, 0.0)]
    g.prism(m, 'x', profile, -1.0, 1.0, 'concrete', uv_scale=2.0)
    for side in (1, -1):
        g.box(m, (0, 0.66, side * 0.092), (1.96, 0.12, 0.012), 'kerb', uv_scale=1.0,
              uv_swap=True)
    return one('barrier', m)


def tyre_stack():
    m = g.Mesh()
    mats = ['black_rubber', 'white', 'black_rubber', 'black_rubber']
    for k in range(4):
        dx = 0.03 * math.cos(k * 2.1)
        dz = 0.03 * math.sin(k * 2.1)
        g.tube(m, 'y', (dx, 0.12 + 0.24 * k, dz), 0.34, 0.2, 0.23, 18, mats[k],
               inner_material='black_rubber')
    return one('tyre_stack', m)


def crate():
    """A 1.5 m wooden crate: boards and a frame along its edges."""
    m = g.Mesh()
    s = 1.5
    g.box(m, (0, s / 2, 0), (s - 0.04, s - 0.04, s - 0.04), 'wood')
    t = 0.12
    half = s / 2 - t / 2
    for a in (-1, 1):
        for b in (-1, 1):
            g.box(m, (0, s / 2 + a * half, b * half), (s, t, t), 'wood_dark')
            g.box(m, (a * half, s / 2, b * half), (t, s - 2 * t, t), 'wood_dark')
            g.box(m, (a * half, s / 2 + b * half, 0), (t, t, s - 2 * t), 'wood_dark')
    # a diagonal brace on the four sides
    d = 0.08
    length = math.sqrt(2) * (s - 2 * t)
    for axis, sign in (('x', 1), ('x', -1), ('z', 1), ('z', -1)):
        pts = []
        for u, v in ((-length / 2, -d), (length / 2, -d), (length / 2, d), (-length / 2, d)):
            c, sn = math.cos(math.pi / 4), math.sin(math.pi / 4)
            pts.append((u * c - v * sn, s / 2 + u * sn + v * c))
        depth0, depth1 = sign * (s / 2 - 0.02), sign * (s / 2 + 0.01)
        g.prism(m, axis, pts, depth0, depth1, 'wood_dark')
    return one('crate', m)


def tree_conifer():
    m = g.Mesh()
    g.cylinder(m, 'y', (0, 0.6, 0), 0.16, 1.2, 8, 'bark', radius_top=0.12)
    for y0, y1, r in ((0.8, 2.6, 1.35), (1.9, 3.6, 1.05), (2.9, 4.6, 0.75)):
        g.cylinder(m, 'y', (0, (y0 + y1) / 2, 0), r, y1 - y0, 9, 'needles', radius_top=0.0,
                   smooth=False, caps=(True, False))
    return one('tree_conifer', m)


def tree_broadleaf():
    m = g.Mesh()
    g.cylinder(m, 'y', (0, 1.1, 0), 0.2, 2.2, 8, 'bark', radius_top=0.14)
    g.box(m, (0.35, 2.1, 0), (0.7, 0.12, 0.12), 'bark')
    g.icosphere(m, (0, 3.1, 0), 1.6, 'leaves', jitter=0.3, seed=3, squash=0.85)
    g.icosphere(m, (0.8, 2.7, 0.4), 1.0, 'leaves', jitter=0.3, seed=7)
    return one('tree_broadleaf', m)


def lamp_post():
    m = g.Mesh()
    g.cylinder(m, 'y', (0, 0.15, 0), 0.18, 0.3, 10, 'pole_grey')
    g.cylinder(m, 'y', (0, 3.2, 0), 0.08, 6.0, 10, 'pole_grey', radius_top=0.06)
    g.box(m, (0, 6.1, 0.6), (0.08, 0.08, 1.3), 'pole_grey')
    g.box(m, (0, 6.05, 1.25), (0.32, 0.14, 0.6), 'pole_grey')
    g.box(m, (0, 5.97, 1.25), (0.26, 0.02, 0.5), 'lamp')
    return one('lamp_post', m)


def windows(m, width, floors, floor_height, y0, depth_half, face_axis, count, size,
            mat='glass'):
    """Rows of windows on both faces across `face_axis` ('z': the front and back walls)."""
    for f in range(floors):
        y = y0 + f * floor_height
        for k in range(count):
            u = -width / 2 + width * (k + 0.5) / count
            for side in (1, -1):
                if face_axis == 'z':
                    g.box(m, (u, y, side * depth_half), (size[0] + 0.1, size[1] + 0.1, 0.06),
                          'window_frame')
                    g.box(m, (u, y, side * (depth_half + 0.02)), (size[0], size[1], 0.06), mat)
                else:
                    g.box(m, (side * depth_half, y, u), (0.06, size[1] + 0.1, size[0] + 0.1),
                          'window_frame')
                    g.box(m, (side * (depth_half + 0.02), y, u), (0.06, size[1], size[0]), mat)


def building_house():
    """A two-storey house, 8 x 6 m, gable roof, its door on +z."""
    m = g.Mesh()
    g.box(m, (0, 2.75, 0), (8, 5.5, 6), 'plaster')
    roof = [(3.5, 5.4), (0.0, 7.8), (-3.5, 5.4), (-3.5, 5.2), (0.0, 7.55), (3.5, 5.2)]
    g.prism(m, 'x', roof, -4.3, 4.3, 'roof_tiles')
    gable = [(3.0, 5.5), (0.0, 7.55), (-3.0, 5.5)]
    g.prism(m, 'x', gable, -4.0, 4.0, 'plaster')
    g.box(m, (2.2, 7.4, -1.0), (0.6, 1.4, 0.6), 'roof_tiles')  # chimney
    g.box(m, (0, 1.1, 3.02), (1.1, 2.2, 0.1), 'door')
    windows(m, 8, 2, 2.8, 1.6, 3.0, 'z', 3, (1.0, 1.2))
    windows(m, 6, 2, 2.8, 1.6, 4.0, 'x', 2, (1.0, 1.2))
    return one('building_house', m)


def building_office():
    """A four-storey office block, 14 x 10 m, concrete with bands of windows."""
    m = g.Mesh()
    g.box(m, (0, 7.0, 0), (14, 14, 10), 'concrete', uv_scale=3.0)
    g.box(m, (0, 14.2, 0), (14.2, 0.4, 10.2), 'concrete', uv_scale=3.0)  # parapet
    g.box(m, (2, 14.9, -1), (3, 1.4, 2.5), 'metal_grey')  # plant on the roof
    for f in range(4):
        y = 2.0 + 3.4 * f
        g.box(m, (0, y, 0), (14.08, 1.6, 10.08), 'glass')
    g.box(m, (0, 1.3, 5.1), (3.0, 2.6, 0.2), 'glass')
    g.box(m, (0, 2.8, 5.6), (4.0, 0.15, 1.2), 'concrete', uv_scale=3.0)  # canopy
    return one('building_office', m)


def building_garage():
    """A workshop, 12 x 8 m, flat roof, two roller doors and a sign on +z."""
    m = g.Mesh()
    g.box(m, (0, 2.5, 0), (12, 5, 8), 'concrete', uv_scale=3.0)
    g.box(m, (0, 5.1, 0), (12.3, 0.2, 8.3), 'metal_grey')
    for x in (-2.9, 2.9):
        g.box(m, (x, 1.75, 4.02), (4.2, 3.5, 0.08), 'shutter')
        for k in range(7):
            g.box(m, (x, 0.3 + 0.5 * k, 4.07), (4.2, 0.04, 0.04), 'metal_grey')
    g.box(m, (0, 4.35, 4.06), (6.0, 0.9, 0.12), 'sign')
    windows(m, 8, 1, 3.0, 2.6, 6.0, 'x', 3, (1.4, 0.9))
    return one('building_garage', m)


def start_finish_gate():
    """Two posts 14 m apart and a beam with a chequered banner, over a road running along z."""
    m = g.Mesh()
    for x in (-7.2, 7.2):
        g.box(m, (x, 0.2, 0), (1.0, 0.4, 1.0), 'concrete')
        g.box(m, (x, 3.1, 0), (0.5, 5.8, 0.5), 'gate_red')
    g.box(m, (0, 5.4, 0), (15.0, 1.4, 0.4), 'gate_red')
    cols, rows = 28, 2
    w, h = 14.0 / cols, 1.0 / rows
    for r in range(rows):
        for c in range(cols):
            mat = 'check_black' if (r + c) % 2 else 'check_white'
            for side in (1, -1):
                g.box(m, (-7.0 + w * (c + 0.5), 4.9 + h * (r + 0.5), side * 0.21), (w, h, 0.02),
                      mat)
    return one('start_finish_gate', m)


def checkpoint_arch():
    """An arch over the road, 13 m wide inside, banded cyan and white."""
    m = g.Mesh()
    g.arch(m, 6.5, 7.1, 0.6, 18, 'checkpoint_cyan', center=(0, 0, 0),
           material_of=lambda k: 'checkpoint_cyan' if k % 3 else 'white')
    for x in (-6.8, 6.8):
        g.box(m, (x, 0.15, 0), (1.0, 0.3, 1.0), 'concrete')
    return one('checkpoint_arch', m)


def coin_mesh(radius, face, edge):
    m = g.Mesh()
    g.cylinder(m, 'z', (0, 0, 0), radius, 0.1, 24, edge, cap_material=face, cap_uv='disc')
    return m


def coin():
    return one('coin', coin_mesh(0.45, 'coin_face', 'gold'))


def pickup_coin(value, metal, radius):
    def make():
        return one('pickup_coin_%d' % value, coin_mesh(radius, 'coin_face_%d' % value, metal))
    return make


def pickup_health():
    """A first-aid case with a red cross on its four sides and its top."""
    m = g.Mesh()
    g.box(m, (0, 0, 0), (0.6, 0.5, 0.5), 'white')
    g.box(m, (0, 0.28, 0), (0.26, 0.06, 0.08), 'black_rubber')  # handle
    arm, thick, skin = 0.36, 0.11, 0.012
    for side in (1, -1):
        for axis in ('x', 'z'):
            c = [0.0, 0.0, 0.0]
            c['xyz'.index(axis)] = side * (0.3 if axis == 'x' else 0.25)
            flat = (skin, arm, arm) if axis == 'x' else (arm, arm, skin)
            g.box(m, tuple(c), (flat[0], thick, flat[2]), 'health_red')
            g.box(m, tuple(c), (thick if axis == 'z' else skin, arm,
                                thick if axis == 'x' else skin), 'health_red')
    g.box(m, (0, 0.25, 0.12), (arm * 0.7, skin, thick * 0.7), 'health_red')
    g.box(m, (0, 0.25, 0.12), (thick * 0.7, skin, arm * 0.7), 'health_red')
    return one('pickup_health', m)


def ramp():
    """A 6 m wide wedge rising 1.5 m over 8 m towards +z; asphalt on the slope."""
    m = g.Mesh()
    profile = [(-4.0, 0.0), (4.0, 0.0), (4.0, 1.5), (3.6, 1.5)]
    g.prism(m, 'x', profile, -3.0, 3.0, lambda i: 'asphalt' if i >= 2 else 'concrete',
            uv_scale=4.0)
    # red and white kerbs along both edges of the slope
    edge = [(-4.0, 0.0), (3.6, 1.5), (4.0, 1.5), (4.0, 1.6), (3.6, 1.6), (-4.0, 0.1)]
    for x in (-3.0, 2.8):
        g.prism(m, 'x', edge, x, x + 0.2, 'kerb', uv_scale=2.0, uv_swap=True)
    return one('ramp', m)


def barrel():
    m = g.Mesh()
    g.cylinder(m, 'y', (0, 0.6, 0), 0.4, 1.2, 16, 'barrel_blue')
    for y in (0.3, 0.9):
        g.cylinder(m, 'y', (0, y, 0), 0.415, 0.05, 16, 'barrel_blue')
    g.cylinder(m, 'y', (0.2, 1.205, 0), 0.05, 0.02, 8, 'metal_grey')
    return one('barrel', m)


def flag():
    m = g.Mesh()
    g.cylinder(m, 'y', (0, 1.5, 0), 0.04, 3.0, 8, 'pole_grey')
    g.cylinder(m, 'y', (0, 3.02, 0), 0.07, 0.05, 8, 'gold')
    g.prism(m, 'z', [(0.04, 2.95), (1.2, 2.6), (0.04, 2.25)], -0.01, 0.01, 'flag_cloth')
    return one('flag', m)


def junction(arms):
    """The cover of a junction of 10 m roads: a 10 x 10 m asphalt slab 3 cm thick (laid over the
    roads' joint, drawn above their markings) with a stop line across the right half of each arm
    that comes in ('-z', '+z', '-x', '+x'), and an edge line along a side with no arm."""
    m = g.Mesh()
    g.box(m, (0, 0.015, 0), (10.0, 0.03, 10.0), 'asphalt', uv_scale=10.0)
    top = 0.032
    # (arm, centre of its stop line, size): a car coming in keeps to its right
    lines = {'-z': ((-2.5, top, -4.6), (4.6, 0.004, 0.4)), '+z': ((2.5, top, 4.6), (4.6, 0.004, 0.4)),
             '-x': ((-4.6, top, 2.5), (0.4, 0.004, 4.6)), '+x': ((4.6, top, -2.5), (0.4, 0.004, 4.6))}
    edges = {'-z': ((0, top, -4.7), (10.0, 0.004, 0.15)), '+z': ((0, top, 4.7), (10.0, 0.004, 0.15)),
             '-x': ((-4.7, top, 0), (0.15, 0.004, 10.0)), '+x': ((4.7, top, 0), (0.15, 0.004, 10.0))}
    for arm in ('-z', '+z', '-x', '+x'):
        centre, size = lines[arm] if arm in arms else edges[arm]
        g.box(m, centre, size, 'white')
    return m


def road_crossing():
    """Four arms: two roads through each other."""
    return one('road_crossing', junction(('-z', '+z', '-x', '+x')))


def road_tee():
    """Three arms: the through road along x, the road ending on it coming from -z."""
    return one('road_tee', junction(('-z', '-x', '+x')))


PROPS = {
    'cone': cone,
    'barrier': barrier,
    'tyre_stack': tyre_stack,
    'crate': crate,
    'barrel': barrel,
    'tree_conifer': tree_conifer,
    'tree_broadleaf': tree_broadleaf,
    'lamp_post': lamp_post,
    'building_house': building_house,
    'building_office': building_office,
    'building_garage': building_garage,
    'start_finish_gate': start_finish_gate,
    'checkpoint_arch': checkpoint_arch,
    'flag': flag,
    'coin': coin,
    'pickup_health': pickup_health,
    'pickup_coin_50': pickup_coin(50, 'bronze', 0.45),
    'pickup_coin_100': pickup_coin(100, 'silver', 0.5),
    'pickup_coin_200': pickup_coin(200, 'gold', 0.55),
    'ramp': ramp,
    'road_crossing': road_crossing,
    'road_tee': road_tee,
}
